/*
 * Rewrites a pattern of the rule dialect into PCRE2 syntax in one left-to-right pass, keeping for
 * every output byte the offset of the source byte it came from. Run first applies a leading
 * modifier group, then calls Step on each construct. Step hands escapes, classes, groups and
 * quantifiers to their own readers, so a quantifier character inside one of them is never made
 * lazy. A stack of scopes saves the greedy, extended and Russian settings when a group opens and
 * restores them at its ")". The i, s, m and x letters are passed on to PCRE2, while g and r are
 * carried out here.
 */
#include "platform/RegExprDialect.h"

#include <algorithm>
#include <cctype>

#include "platform/AsciiText.h"

namespace skimbolt {

bool IsModifierLetter(char letter) noexcept {
  switch (LowerAscii(letter)) {
    case 'i': case 'r': case 's': case 'g': case 'm': case 'x': return true;
    default: return false;
  }
}

bool ApplyModifier(TRegExprModifiers &m, char letter, bool on) noexcept {
  switch (LowerAscii(letter)) {
    case 'i': m.caseless = on; return true;
    case 'r': m.russian = on; return true;
    case 's': m.dotAll = on; return true;
    case 'g': m.greedy = on; return true;
    case 'm': m.multiLine = on; return true;
    case 'x': m.extended = on; return true;
    default: return false;
  }
}

namespace {

// What an enclosing group restores when it closes.
struct TScope {
  // Only these three are tracked, because only they change how this pass rewrites text; the other
  // modifiers are left to PCRE2.
  bool greedy;
  bool extended;
  bool russian;
};

// The r modifier: a class range of the Cyrillic alphabet, small "а-я" or
// capital "А-Я" (UTF-8), takes in "ё" or "Ё", which stand outside the range
// in Unicode order.
constexpr std::string_view kSmallRange = "\xD0\xB0-\xD1\x8F", kSmallYo = "\xD1\x91";
constexpr std::string_view kCapitalRange = "\xD0\x90-\xD0\xAF", kCapitalYo = "\xD0\x81";

bool IsPatternSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class TTranslator {
 public:
  TTranslator(std::string_view expression, TRegExprModifiers modifiers)
      : e_(expression), n_(expression.size()) {
    // Emit pushes to pattern and sourceOffset together, so both stay the same length until Run
    // adds the end entry.
    out_.modifiers = modifiers;
  }

  TTranslatedPattern Run() {
    std::size_t i = LeadingGroup();
    // Scope tracking starts from the modifiers after the leading group, so "(?-g)a*" makes "a*"
    // lazy.
    cur_ = TScope{out_.modifiers.greedy, out_.modifiers.extended, out_.modifiers.russian};
    while (i < n_) i = Step(i);
    // The extra entry lets a PCRE2 error offset equal to the pattern length map to the end of the
    // expression.
    out_.sourceOffset.push_back(n_);
    return std::move(out_);
  }

 private:
  void Emit(char c, std::size_t src) {
    out_.pattern.push_back(c);
    out_.sourceOffset.push_back(src);
  }
  void Copy(std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < n_; ++k) Emit(e_[k], k);
  }

  // A pattern that opens with "(?" + dialect letters and "-" + ")" sets the
  // modifiers for the whole pattern; the group itself is not PCRE2 syntax.
  std::size_t LeadingGroup() {
    // Example "(?i-g)abc": the scan stops at ")" with j = 5, so i is switched on, g is switched
    // off and 6 is returned. "(?)" returns 3 and changes nothing.
    if (n_ < 3 || e_[0] != '(' || e_[1] != '?') return 0;
    std::size_t j = 2;
    while (j < n_ && (IsModifierLetter(e_[j]) || e_[j] == '-')) ++j;
    if (j >= n_ || e_[j] != ')') return 0;
    bool on = true;
    for (std::size_t k = 2; k < j; ++k) {
      // Each letter after "-" is switched off.
      if (e_[k] == '-') on = false;
      else ApplyModifier(out_.modifiers, e_[k], on);
    }
    return j + 1;
  }

  // In extended mode: the offset after white space and "#" comments from i.
  std::size_t SkipExtendedFiller(std::size_t i) const {
    while (i < n_) {
      if (IsPatternSpace(e_[i])) {
        ++i;
      } else if (e_[i] == '#') {
        while (i < n_ && e_[i] != '\n') ++i;
      } else {
        break;
      }
    }
    return i;
  }

  // Length of a counted repetition "{n}", "{n,}" or "{n,m}" at i, 0 when the
  // brace is a literal.
  std::size_t CountedRepetitionLength(std::size_t i) const {
    // "{3}" gives 3 and "{2,5}" gives 5. "{,5}" gives 0 because no digit follows the brace, so it
    // is emitted as a literal.
    std::size_t j = i + 1;
    std::size_t start = j;
    while (j < n_ && IsDigit(e_[j])) ++j;
    if (j == start) return 0;
    if (j < n_ && e_[j] == ',') {
      ++j;
      while (j < n_ && IsDigit(e_[j])) ++j;
    }
    if (j < n_ && e_[j] == '}') return j + 1 - i;
    return 0;
  }

  std::size_t Escape(std::size_t i) {
    // A lone trailing backslash is copied through unchanged.
    if (i + 1 >= n_) {
      Emit(e_[i], i);
      return n_;
    }
    const char c = e_[i + 1];
    // The whole quoted run, "\E" included, is copied as one unit, so "*" or "[" inside it is never
    // rewritten. With no "\E" the quote runs to the end of the expression.
    if (c == 'Q') {  // literal text up to "\E"
      std::size_t j = i + 2;
      while (j < n_ && !(e_[j] == '\\' && j + 1 < n_ && e_[j + 1] == 'E')) ++j;
      std::size_t end = j < n_ ? j + 2 : n_;
      Copy(i, end);
      return end;
    }
    if (c == 'c') {  // control character: the next byte is data, whatever it is
      std::size_t end = std::min(i + 3, n_);
      Copy(i, end);
      return end;
    }
    // Braced or bracketed arguments such as "\x{e9}" and "\k<name>" are copied whole, so "{" is
    // not read as a counted repetition and a name is not read as pattern text.
    if (i + 2 < n_) {
      const char open = e_[i + 2];
      char close = 0;
      if (open == '{' && (c == 'x' || c == 'o' || c == 'p' || c == 'P' || c == 'g' || c == 'k' ||
                          c == 'N' || c == 'u'))
        close = '}';
      else if ((c == 'g' || c == 'k') && open == '<')
        close = '>';
      else if ((c == 'g' || c == 'k') && open == '\'')
        close = '\'';
      if (close != 0) {
        std::size_t j = i + 3;
        while (j < n_ && e_[j] != close) ++j;
        std::size_t end = j < n_ ? j + 1 : n_;
        Copy(i, end);
        return end;
      }
    }
    Copy(i, i + 2);
    return i + 2;
  }

  std::size_t CharacterClass(std::size_t i) {
    std::size_t j = i + 1;
    // A "]" directly after "[" or "[^" is a member of the class and does not close it.
    if (j < n_ && e_[j] == '^') ++j;
    if (j < n_ && e_[j] == ']') ++j;  // a leading "]" is a member
    while (j < n_ && e_[j] != ']') {
      if (e_[j] == '\\') {
        // Escapes and quoted runs are skipped here so that a "]" inside them does not end the
        // class.
        if (j + 1 < n_ && e_[j + 1] == 'Q') {
          j += 2;
          while (j < n_ && !(e_[j] == '\\' && j + 1 < n_ && e_[j + 1] == 'E')) ++j;
          j = std::min(j + 2, n_);
        } else {
          j = std::min(j + 2, n_);
        }
      } else if (e_[j] == '[' && j + 1 < n_ && (e_[j + 1] == ':' || e_[j + 1] == '.' || e_[j + 1] == '=')) {
        const char kind = e_[j + 1];
        std::size_t k = j + 2;
        while (k + 1 < n_ && !(e_[k] == kind && e_[k + 1] == ']')) ++k;
        j = k + 1 < n_ ? k + 2 : j + 1;
      } else {
        ++j;
      }
    }
    std::size_t end = j < n_ ? j + 1 : n_;
    // An unterminated class is copied as it stands.
    if (!cur_.russian || j >= n_) {
      Copy(i, end);
      return end;
    }
    Copy(i, j);
    const std::string_view members = e_.substr(i, j - i);
    // The letter is put just before the closing "]". Example: "[а-я]" becomes "[а-яё]", and the
    // added bytes take the offset of that "]".
    for (const auto &[range, yo] : {std::pair{kSmallRange, kSmallYo}, std::pair{kCapitalRange, kCapitalYo}})
      if (members.find(range) != std::string_view::npos)
        for (const char c : yo) Emit(c, j);
    Copy(j, end);
    return end;
  }

  // "(?" letters ("-" letters) then ")" or ":". Letters of the dialect are
  // rewritten for PCRE2 (g and r removed, g and x tracked here); a group with
  // other PCRE2 letters is passed on unchanged. Returns 0 when the text at i
  // is not such a group.
  std::size_t OptionGroup(std::size_t i) {
    std::size_t j = i + 2;
    bool dialectOnly = true;
    // Scans every letter, "-" and "^". Any letter outside the dialect sends the group to PCRE2
    // unchanged, although x is still tracked so that extended filler is read correctly.
    while (j < n_ && (std::isalpha(static_cast<unsigned char>(e_[j])) || e_[j] == '-' || e_[j] == '^')) {
      if (e_[j] != '-' && !IsModifierLetter(e_[j])) dialectOnly = false;
      ++j;
    }
    if (j >= n_ || (e_[j] != ')' && e_[j] != ':')) return 0;
    const bool scoped = e_[j] == ':';
    // Only the scoped form "(?…:" opens a group whose ")" will later pop. The bare form "(?…)"
    // ends here and changes the current scope until the enclosing group closes.
    if (scoped) stack_.push_back(cur_);
    if (!dialectOnly) {
      bool on = true;
      for (std::size_t k = i + 2; k < j; ++k) {
        if (e_[k] == '-') on = false;
        else if (e_[k] == '^') on = false;
        else if (e_[k] == 'x') cur_.extended = on;
      }
      Copy(i, j + 1);
      return j + 1;
    }
    std::string onLetters, offLetters;
    std::vector<std::size_t> onSrc, offSrc;
    bool on = true;
    for (std::size_t k = i + 2; k < j; ++k) {
      const char c = LowerAscii(e_[k]);
      if (c == '-') {
        on = false;
        continue;
      }
      // g and r have no PCRE2 letter, so they change only the scope and are not emitted.
      if (c == 'g') {
        cur_.greedy = on;
        continue;
      }
      if (c == 'r') {
        cur_.russian = on;
        continue;
      }
      if (c == 'x') cur_.extended = on;
      (on ? onLetters : offLetters).push_back(c);
      (on ? onSrc : offSrc).push_back(k);
    }
    // If only g or r were given, "(?g)" disappears entirely and "(?g:" becomes "(?:", which keeps
    // the group and its closing ")".
    if (onLetters.empty() && offLetters.empty()) {
      if (scoped) {
        Emit('(', i);
        Emit('?', i + 1);
        Emit(':', j);
      }
      return j + 1;
    }
    Emit('(', i);
    Emit('?', i + 1);
    for (std::size_t k = 0; k < onLetters.size(); ++k) Emit(onLetters[k], onSrc[k]);
    if (!offLetters.empty()) {
      // The "-" is given the source offset of the first letter that follows it.
      Emit('-', offSrc.front());
      for (std::size_t k = 0; k < offLetters.size(); ++k) Emit(offLetters[k], offSrc[k]);
    }
    Emit(e_[j], j);
    return j + 1;
  }

  std::size_t OpenGroup(std::size_t i) {
    // A verb is copied up to its ")" without pushing a scope, because that ")" is consumed here
    // and not by Step.
    if (i + 1 < n_ && e_[i + 1] == '*') {  // verb such as (*FAIL)
      std::size_t j = i + 2;
      while (j < n_ && e_[j] != ')') ++j;
      std::size_t end = j < n_ ? j + 1 : n_;
      Copy(i, end);
      return end;
    }
    if (i + 1 < n_ && e_[i + 1] == '?') {
      if (i + 2 < n_ && e_[i + 2] == '#') {  // comment
        std::size_t j = i + 3;
        while (j < n_ && e_[j] != ')') ++j;
        std::size_t end = j < n_ ? j + 1 : n_;
        Copy(i, end);
        return end;
      }
      // Any other "(?" construct, such as a lookaround or a named group, pushes a scope and copies
      // only "(?". Step then reads the rest.
      if (std::size_t end = OptionGroup(i)) return end;
      stack_.push_back(cur_);
      std::size_t end = i + 2;
      // Without this step the "+" of "(?+1)" would be read as a quantifier.
      if (end < n_ && e_[end] == '+') ++end;  // relative recursion "(?+1)"
      Copy(i, end);
      return end;
    }
    stack_.push_back(cur_);
    Emit('(', i);
    return i + 1;
  }

  std::size_t Quantifier(std::size_t i, std::size_t length) {
    Copy(i, i + length);
    std::size_t next = i + length;
    // In extended mode white space or a comment may lie between a quantifier and its "?" or "+"
    // suffix, as in "a* ?", so the lookahead skips it first.
    std::size_t look = cur_.extended ? SkipExtendedFiller(next) : next;
    if (look < n_ && (e_[look] == '?' || e_[look] == '+')) {
      Copy(next, look + 1);  // already lazy or possessive
      return look + 1;
    }
    // With g off, "a*" becomes "a*?" and "x{2,5}" becomes "x{2,5}?". The added "?" maps to the
    // quantifier's last character.
    if (!cur_.greedy) Emit('?', i + length - 1);
    return next;
  }

  std::size_t Step(std::size_t i) {
    const char c = e_[i];
    // Filler is copied unchanged so that a "(" or "*" inside a "#" comment is never treated as
    // syntax.
    if (cur_.extended) {
      if (IsPatternSpace(c)) {
        Emit(c, i);
        return i + 1;
      }
      if (c == '#') {
        std::size_t j = i;
        while (j < n_ && e_[j] != '\n') ++j;
        Copy(i, j);
        return j;
      }
    }
    switch (c) {
      case '\\': return Escape(i);
      case '[': return CharacterClass(i);
      case '(': return OpenGroup(i);
      case ')':
        Emit(c, i);
        // A ")" with no open group leaves the current scope as it is.
        if (!stack_.empty()) {
          cur_ = stack_.back();
          stack_.pop_back();
        }
        return i + 1;
      case '*':
      case '+':
      case '?': return Quantifier(i, 1);
      case '{':
        if (std::size_t len = CountedRepetitionLength(i)) return Quantifier(i, len);
        Emit(c, i);
        return i + 1;
      default:
        Emit(c, i);
        return i + 1;
    }
  }

  std::string_view e_;
  std::size_t n_;
  TTranslatedPattern out_;
  // These starting values are replaced in Run before use.
  TScope cur_{true, false, true};
  std::vector<TScope> stack_;
};

}  // namespace

TTranslatedPattern TranslatePattern(std::string_view expression, TRegExprModifiers modifiers) {
  return TTranslator(expression, modifiers).Run();
}

}  // namespace skimbolt
