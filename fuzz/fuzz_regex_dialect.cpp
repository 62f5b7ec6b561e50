// The rule dialect: translation of any pattern, then compiling it and one
// search of a short subject. The first byte selects the object's modifiers,
// the first line after it is the pattern, the rest the subject.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/RegExpr.h"
#include "platform/RegExprDialect.h"

using namespace skimbolt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view input(reinterpret_cast<const char *>(data) + 1, size - 1);
  const std::size_t line = input.find('\n');
  const std::string_view pattern = input.substr(0, line);
  const std::string_view subject = line == std::string_view::npos ? std::string_view() : input.substr(line + 1);

  TRegExprModifiers modifiers;
  const char letters[] = {'i', 'r', 's', 'g', 'm', 'x'};
  for (int i = 0; i < 6; ++i) ApplyModifier(modifiers, letters[i], (flags >> i) & 1);
  const TTranslatedPattern translated = TranslatePattern(pattern, modifiers);
  // Every byte of the translation maps back into the expression.
  if (translated.sourceOffset.size() != translated.pattern.size() + 1) __builtin_trap();
  for (std::size_t offset : translated.sourceOffset)
    if (offset > pattern.size()) __builtin_trap();

  TRegExpr engine;
  for (int i = 0; i < 6; ++i) engine.SetModifier(letters[i], (flags >> i) & 1);
  engine.SetExpression(pattern);
  try {
    if (engine.Exec(subject)) {
      for (int i = 0; i <= engine.SubExprCount(); ++i) (void)engine.Match(i);
      int next = 0;
      while (engine.ExecNext() && ++next < 64) {
      }
    }
    (void)engine.Replace(subject, "<$1>", true);
  } catch (const ERegExpr &) {
    // Compile errors and searches over the engine's limits are reported, not crashes.
  }
  return 0;
}
