#pragma once
// One key of the settings hive: named sub-keys and named typed values, both in
// insertion order. Names are compared with ASCII case folding and keep the
// spelling they were first given.
//
// Not thread-safe: a hive and its keys belong to the thread that uses them
// (the main thread of the program).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace skimbolt {

// The kinds of stored values. The order matches the alternatives of
// THiveNode::TValue::Data.
enum class THiveValueKind { String = 0, Integer = 1, Binary = 2 };

using THiveBytes = std::vector<std::uint8_t>;

// Deepest key path the hive accepts (keeps recursive walks of the tree bounded,
// whatever a settings file holds).
inline constexpr std::size_t kHiveMaxDepth = 256;

// ASCII lower-case form of a name (bytes >= 0x80 are left as they are).
std::string HiveFoldName(std::string_view name);
bool HiveNamesEqual(std::string_view a, std::string_view b);

// The non-empty segments of a backslash path: "\A\\B\" gives {"A", "B"}.
// The leading backslash is optional; "" and "\" name the root.
std::vector<std::string> SplitHivePath(std::string_view path);
// "\A\B" from segments; "\" for the root.
std::string JoinHivePath(const std::vector<std::string> &segments);

class THiveNode {
 public:
  struct TValue {
    std::string Name;
    std::variant<std::string, std::int32_t, THiveBytes> Data;
    THiveValueKind Kind() const noexcept { return static_cast<THiveValueKind>(Data.index()); }
  };

  explicit THiveNode(std::string name);
  THiveNode(const THiveNode &) = delete;
  THiveNode &operator=(const THiveNode &) = delete;

  const std::string &Name() const noexcept { return name_; }
  // Identity of this node object, unique for the life of the process: a key
  // deleted and created again under the same path has another id.
  std::uint64_t Id() const noexcept { return id_; }

  // Sub-keys. An empty name or a name holding a backslash is refused
  // (CreateSubKey returns nullptr).
  THiveNode *FindSubKey(std::string_view name);
  const THiveNode *FindSubKey(std::string_view name) const;
  THiveNode *CreateSubKey(std::string_view name);
  // Removes the sub-key with everything below it; false when there is none.
  bool DeleteSubKey(std::string_view name);
  std::size_t SubKeyCount() const noexcept { return subKeys_.size(); }
  const THiveNode &SubKey(std::size_t index) const { return *subKeys_[index]; }
  std::vector<std::string> SubKeyNames() const;

  // Values. A read of a missing value or of a value of another kind gives
  // std::nullopt. A write replaces the value in place (same position, first
  // spelling of the name kept), whatever its former kind.
  bool ValueExists(std::string_view name) const;
  std::optional<THiveValueKind> ValueKind(std::string_view name) const;
  std::optional<std::string> ReadString(std::string_view name) const;
  std::optional<std::int32_t> ReadInteger(std::string_view name) const;
  std::optional<THiveBytes> ReadBinary(std::string_view name) const;
  void WriteString(std::string_view name, std::string_view value);
  void WriteInteger(std::string_view name, std::int32_t value);
  void WriteBinary(std::string_view name, std::span<const std::uint8_t> value);
  bool DeleteValue(std::string_view name);
  std::vector<std::string> ValueNames() const;
  const std::vector<TValue> &Values() const noexcept { return values_; }

  // Removes every value and sub-key.
  void Clear();

 private:
  const TValue *FindValue(std::string_view name) const;
  TValue &ValueSlot(std::string_view name);

  std::string name_;
  std::uint64_t id_;
  std::vector<std::unique_ptr<THiveNode>> subKeys_;
  std::unordered_map<std::string, std::size_t> subKeyIndex_;  // folded name -> position
  std::vector<TValue> values_;
  std::unordered_map<std::string, std::size_t> valueIndex_;  // folded name -> position
};

}  // namespace skimbolt
