// Option values written and read as text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "config/OptionValueText.h"

namespace skimbolt {
namespace {

TEST(OptionValueText, ParsesByKind) {
  struct Case {
    TOptionKind kind;
    std::string_view text;
    std::optional<TOptionValue> value;
  };
  // These wrap a value in an optional so it can be compared directly with ParseOptionValue's
  // result, where none means refused.
  const auto I = [](std::int32_t v) { return std::optional<TOptionValue>(TOptionValue(v)); };
  const auto B = [](bool v) { return std::optional<TOptionValue>(TOptionValue(v)); };
  const std::optional<TOptionValue> none;
  // Booleans accept true and false in any letter case, plus 1 and 0. Integers accept a sign and
  // leading zeros, and refuse spaces, hex, exponents and anything outside the int32 range. Strings
  // are taken as they are, even when empty.
  const Case cases[] = {
      {TOptionKind::Boolean, "true", B(true)},    {TOptionKind::Boolean, "FaLsE", B(false)},
      {TOptionKind::Boolean, "1", B(true)},       {TOptionKind::Boolean, "0", B(false)},
      {TOptionKind::Boolean, "yes", none},        {TOptionKind::Boolean, "", none},
      {TOptionKind::Boolean, "2", none},          {TOptionKind::Boolean, " true", none},
      {TOptionKind::Integer, "0", I(0)},          {TOptionKind::Integer, "-12", I(-12)},
      {TOptionKind::Integer, "+7", I(7)},         {TOptionKind::Integer, "007", I(7)},
      {TOptionKind::Integer, "2147483647", I(2147483647)},
      {TOptionKind::Integer, "-2147483648", I(INT32_MIN)},
      {TOptionKind::Integer, "2147483648", none}, {TOptionKind::Integer, "-2147483649", none},
      {TOptionKind::Integer, "99999999999999999999999", none},
      {TOptionKind::Integer, "", none},           {TOptionKind::Integer, "-", none},
      {TOptionKind::Integer, "12x", none},        {TOptionKind::Integer, "0x10", none},
      {TOptionKind::Integer, " 5", none},         {TOptionKind::Integer, "1e3", none},
      {TOptionKind::String, "", TOptionValue(std::string())},
      {TOptionKind::String, "a=b c", TOptionValue(std::string("a=b c"))},
  };
  for (const Case &c : cases) EXPECT_EQ(ParseOptionValue(c.kind, c.text), c.value) << c.text;
}

// INT32_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int32
// before it is negated.
TEST(OptionValueText, WritesAndReadsBack) {
  const TOptionValue values[] = {TOptionValue(true), TOptionValue(false), TOptionValue(std::int32_t{-2147483647 - 1}),
                                 TOptionValue(std::int32_t{8080}), TOptionValue(std::string("C:/x y/"))};
  for (const TOptionValue &value : values) {
    const std::string text = OptionValueText(value);
    // Each written text must read back as the same value for its own kind.
    EXPECT_EQ(ParseOptionValue(KindOf(value), text), value) << text;
  }
  // The exact spellings are a lower-case "true" and plain signed decimal.
  EXPECT_EQ(OptionValueText(TOptionValue(true)), "true");
  EXPECT_EQ(OptionValueText(TOptionValue(std::int32_t{-3})), "-3");
}

}  // namespace
}  // namespace skimbolt
