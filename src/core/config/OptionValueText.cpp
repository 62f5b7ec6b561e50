/*
 * Converts option values to text by their variant alternative, and back from text by the kind
 * asked for, and masks secret settings for display.
 */
#include "config/OptionValueText.h"

#include <charconv>
#include <cstdint>

#include "platform/HiveNode.h"

namespace skimbolt {

std::string OptionValueText(const TOptionValue &value) {
  switch (KindOf(value)) {
    case TOptionKind::Integer: return std::to_string(std::get<std::int32_t>(value));
    case TOptionKind::Boolean: return std::get<bool>(value) ? "true" : "false";
    case TOptionKind::String: return std::get<std::string>(value);
  }
  return {};
}

std::optional<TOptionValue> ParseOptionValue(TOptionKind kind, std::string_view text) {
  switch (kind) {
    case TOptionKind::Boolean: {
      // The comparison is made after HiveFoldName, so letter case does not matter, but blanks are
      // kept: " 1" is refused.
      const std::string folded = HiveFoldName(text);
      if (folded == "true" || folded == "1") return TOptionValue(true);
      if (folded == "false" || folded == "0") return TOptionValue(false);
      return std::nullopt;
    }
    case TOptionKind::Integer: {
      std::string_view digits = text;
      bool negative = false;
      if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
      }
      if (digits.empty()) return std::nullopt;
      std::int64_t magnitude = 0;
      for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Parsing stops as soon as the magnitude passes 2^31, which keeps the 64-bit accumulator
        // from overflowing on long digit strings. 2147483648 itself survives the loop so that
        // "-2147483648" can reach INT32_MIN.
        if (magnitude > 2147483648LL) return std::nullopt;
      }
      const std::int64_t value = negative ? -magnitude : magnitude;
      // Once the sign is applied, the positive side is checked: "2147483648" passes the loop but
      // fails here.
      if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
      return TOptionValue(static_cast<std::int32_t>(value));
    }
    case TOptionKind::String: return TOptionValue(std::string(text));
  }
  return std::nullopt;
}

bool IsSecretOption(std::string_view key) { return key == "ProxyPassword"; }

std::string ShownOptionValue(std::string_view key, const TOptionValue &value) {
  std::string text = OptionValueText(value);
  // An unset secret (empty text) is shown as empty, so a listing still tells whether a password is
  // set.
  if (IsSecretOption(key) && !text.empty()) return std::string(kMaskedOptionValue);
  return text;
}

}  // namespace skimbolt
