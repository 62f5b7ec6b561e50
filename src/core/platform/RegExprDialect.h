#pragma once
// Translation of a pattern of the program's rule dialect into a PCRE2 pattern
// plus compile options. See RegExpr.h for the dialect itself.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skimbolt {

// The six modifiers of the dialect, with their defaults.
struct TRegExprModifiers {
  bool caseless = false;   // i
  bool russian = true;     // r (Cyrillic class ranges take in "ё" and "Ё")
  bool dotAll = true;      // s
  bool greedy = true;      // g
  bool multiLine = true;   // m
  bool extended = false;   // x

  bool operator==(const TRegExprModifiers &) const = default;
};

// True when `letter` (either case) is one of i r s g m x.
bool IsModifierLetter(char letter) noexcept;
// Sets modifier `letter` (either case) in `modifiers`; false for another letter.
bool ApplyModifier(TRegExprModifiers &modifiers, char letter, bool on) noexcept;

struct TTranslatedPattern {
  // The pattern as PCRE2 reads it: leading modifier group removed, every
  // quantifier made lazy where greedy matching is off, the dialect's letters
  // inside inline groups rewritten.
  std::string pattern;
  // sourceOffset[k] is the offset in the original expression of pattern[k];
  // one extra entry maps the end of the pattern to the end of the expression.
  std::vector<std::size_t> sourceOffset;
  // Modifiers in force at the start of the pattern (object settings overridden
  // by the leading modifier group).
  TRegExprModifiers modifiers;
};

// Never fails: malformed constructs are copied unchanged so that PCRE2 reports them.
TTranslatedPattern TranslatePattern(std::string_view expression, TRegExprModifiers modifiers);

}  // namespace skimbolt
