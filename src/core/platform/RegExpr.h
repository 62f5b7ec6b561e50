#pragma once
// The regular-expression engine of the program: PCRE2 (8-bit, JIT) speaking the
// program's rule dialect.
//
// Dialect: a pattern may begin with a modifier group "(?" letters ")" where the
// letters are i r s g m x in either case and "-" switches off the letters after
// it. The group overrides the object's modifiers for that pattern. Defaults:
// i off, r on, s on, g on, m on, x off.
//   i  case-insensitive          s  dot matches line breaks
//   g  greedy quantifiers; off makes every quantifier lazy (and a written lazy
//      quantifier stays lazy); this is not an inversion of greediness
//   m  ^ and $ also match at line breaks
//   x  extended syntax (white space and # comments ignored)
//   r  Russian ranges: a class range "а-я" also takes "ё", "А-Я" also "Ё"
// Patterns and texts are UTF-8: "." and a character class take a whole
// character, "\xe9" and "\x{e9}" stand for U+00E9, and the i modifier folds
// every letter with a case ("élodie" matches "ÉLODIE"). \w, \d, \s and the
// POSIX classes stay ASCII. Bytes of a text that are not well-formed UTF-8
// match nothing and never make a search fail. A pattern that is not UTF-8
// does not compile. Offsets are 0-based byte offsets.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace skimbolt {

// A pattern that does not compile, or a search that exceeded the engine's limits.
class ERegExpr : public std::runtime_error {
 public:
  ERegExpr(const std::string &message, int errorCode, std::ptrdiff_t position);
  // PCRE2 error code (negative for match-time failures such as the match limit).
  int ErrorCode() const noexcept { return errorCode_; }
  // 0-based offset in the pattern where compiling failed; -1 for match-time errors.
  std::ptrdiff_t CompilerErrorPos() const noexcept { return position_; }

 private:
  int errorCode_;
  std::ptrdiff_t position_;
};

class TRegExpr {
 public:
  TRegExpr();
  explicit TRegExpr(std::string_view expression);
  ~TRegExpr();
  TRegExpr(TRegExpr &&) noexcept;
  TRegExpr &operator=(TRegExpr &&) noexcept;
  TRegExpr(const TRegExpr &) = delete;
  TRegExpr &operator=(const TRegExpr &) = delete;

  // Sets one modifier (letter i r s g m x, either case) for the next compile.
  // Throws std::invalid_argument for any other letter.
  void SetModifier(char letter, bool on);
  bool Modifier(char letter) const;

  // Replaces the pattern; the compiled form is dropped.
  void SetExpression(std::string_view expression);
  const std::string &Expression() const noexcept { return expression_; }

  // Compiles now (Exec compiles on demand). Throws ERegExpr.
  void Compile();

  // Searches `input` from its start. The object keeps a view of `input`: the
  // caller keeps the text alive while it reads matches or calls ExecNext.
  // Throws ERegExpr when the pattern does not compile or the search runs over
  // the engine's limits.
  bool Exec(std::string_view input);
  // Searches for the next match after the current one (an empty match moves
  // on by one character). False when there is none or Exec was not called.
  bool ExecNext();

  // Number of capture groups of the compiled pattern (compiles if needed).
  int SubExprCount();
  // Sub-match i of the current match (0 = whole match): text, offset, length.
  // Empty text, offset -1 and length -1 when group i did not take part.
  std::string Match(int i) const;
  std::ptrdiff_t MatchPos(int i) const;
  std::ptrdiff_t MatchLen(int i) const;

  // Every match of the pattern in `input` replaced by `replacement`. With
  // `substitute`, "$0".."$9" and "${nn}" in the replacement expand to the
  // sub-matches, and "\$" and "\\" stand for "$" and "\".
  std::string Replace(std::string_view input, std::string_view replacement, bool substitute);

  // Whether `expression`, with the default modifiers, matches anywhere in
  // `input`: the same answer and the same errors as TRegExpr(expression).Exec(input),
  // without an object or any allocation once the expression was compiled on
  // this thread. For rule lists run over every page.
  static bool MatchesIn(std::string_view expression, std::string_view input);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string expression_;
};

}  // namespace skimbolt
