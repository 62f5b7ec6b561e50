/*
 * Implements one node of the settings tree and the path helpers used by the accessor and the text
 * format. Sub-keys and values each live in a vector that keeps insertion order, paired with a hash
 * index from the ASCII-folded name to the vector position. Every lookup, create and delete goes
 * through that index, and deletes renumber it so positions stay in step with the vectors. Each
 * node draws a process-wide Id from an atomic counter when it is constructed.
 */
#include "platform/HiveNode.h"

#include <atomic>

#include "platform/AsciiText.h"

namespace skimbolt {

namespace {

// Starts at 1, so no node ever has Id 0; THiveKey uses 0 to mean that no key is open.
std::atomic<std::uint64_t> nextNodeId{1};

// Removes position `removed` from an index of positions, shifting later ones.
void DropFromIndex(std::unordered_map<std::string, std::size_t> &index, std::size_t removed) {
  // Linear in the size of the index: after position 1 of A, B, C is erased, C's entry moves from 2
  // to 1 to match the shifted vector.
  for (auto &entry : index)
    if (entry.second > removed) --entry.second;
}

}  // namespace

std::string HiveFoldName(std::string_view name) { return LowerAsciiText(name); }

bool HiveNamesEqual(std::string_view a, std::string_view b) { return EqualsNoCaseAscii(a, b); }

std::vector<std::string> SplitHivePath(std::string_view path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  // Runs while start <= size so that the text after the last backslash still forms a segment: A\B
  // gives "A" from 0 to 1 and "B" from 2 to 3, then start becomes 4 and the loop ends. Empty
  // pieces between doubled backslashes are skipped.
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) segments.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

std::string JoinHivePath(const std::vector<std::string> &segments) {
  // Names are joined as stored, with no escaping; no name can hold a backslash, because
  // CreateSubKey refuses one.
  if (segments.empty()) return "\\";
  std::string path;
  for (const auto &segment : segments) {
    path += '\\';
    path += segment;
  }
  return path;
}

THiveNode::THiveNode(std::string name) : name_(std::move(name)), id_(nextNodeId.fetch_add(1)) {}

THiveNode *THiveNode::FindSubKey(std::string_view name) {
  auto it = subKeyIndex_.find(HiveFoldName(name));
  return it == subKeyIndex_.end() ? nullptr : subKeys_[it->second].get();
}

const THiveNode *THiveNode::FindSubKey(std::string_view name) const {
  // Reuses the non-const lookup, which only reads the index and the vector.
  return const_cast<THiveNode *>(this)->FindSubKey(name);
}

THiveNode *THiveNode::CreateSubKey(std::string_view name) {
  if (name.empty() || name.find('\\') != std::string_view::npos) return nullptr;
  std::string folded = HiveFoldName(name);
  auto it = subKeyIndex_.find(folded);
  // A name that folds to an existing sub-key returns that sub-key. Creating "software" under a
  // node that holds "Software" keeps the first spelling and adds no duplicate.
  if (it != subKeyIndex_.end()) return subKeys_[it->second].get();
  subKeys_.push_back(std::make_unique<THiveNode>(std::string(name)));
  subKeyIndex_.emplace(std::move(folded), subKeys_.size() - 1);
  return subKeys_.back().get();
}

bool THiveNode::DeleteSubKey(std::string_view name) {
  auto it = subKeyIndex_.find(HiveFoldName(name));
  if (it == subKeyIndex_.end()) return false;
  std::size_t position = it->second;
  // Erasing the unique_ptr destroys the whole subtree; the index entry goes first, then later
  // positions shift down by one.
  subKeyIndex_.erase(it);
  subKeys_.erase(subKeys_.begin() + static_cast<std::ptrdiff_t>(position));
  DropFromIndex(subKeyIndex_, position);
  return true;
}

std::vector<std::string> THiveNode::SubKeyNames() const {
  std::vector<std::string> names;
  names.reserve(subKeys_.size());
  for (const auto &key : subKeys_) names.push_back(key->Name());
  return names;
}

const THiveNode::TValue *THiveNode::FindValue(std::string_view name) const {
  auto it = valueIndex_.find(HiveFoldName(name));
  return it == valueIndex_.end() ? nullptr : &values_[it->second];
}

THiveNode::TValue &THiveNode::ValueSlot(std::string_view name) {
  std::string folded = HiveFoldName(name);
  auto it = valueIndex_.find(folded);
  if (it != valueIndex_.end()) return values_[it->second];
  // A new slot starts as an empty string value, and each writer then assigns its own kind over it,
  // so a write always sets the kind whatever was there before.
  values_.push_back(TValue{std::string(name), std::string()});
  valueIndex_.emplace(std::move(folded), values_.size() - 1);
  return values_.back();
}

bool THiveNode::ValueExists(std::string_view name) const { return FindValue(name) != nullptr; }

std::optional<THiveValueKind> THiveNode::ValueKind(std::string_view name) const {
  const TValue *value = FindValue(name);
  if (!value) return std::nullopt;
  return value->Kind();
}

std::optional<std::string> THiveNode::ReadString(std::string_view name) const {
  const TValue *value = FindValue(name);
  if (!value || value->Kind() != THiveValueKind::String) return std::nullopt;
  return std::get<std::string>(value->Data);
}

std::optional<std::int32_t> THiveNode::ReadInteger(std::string_view name) const {
  const TValue *value = FindValue(name);
  if (!value || value->Kind() != THiveValueKind::Integer) return std::nullopt;
  return std::get<std::int32_t>(value->Data);
}

std::optional<THiveBytes> THiveNode::ReadBinary(std::string_view name) const {
  const TValue *value = FindValue(name);
  if (!value || value->Kind() != THiveValueKind::Binary) return std::nullopt;
  return std::get<THiveBytes>(value->Data);
}

void THiveNode::WriteString(std::string_view name, std::string_view value) {
  ValueSlot(name).Data = std::string(value);
}

void THiveNode::WriteInteger(std::string_view name, std::int32_t value) { ValueSlot(name).Data = value; }

void THiveNode::WriteBinary(std::string_view name, std::span<const std::uint8_t> value) {
  ValueSlot(name).Data = THiveBytes(value.begin(), value.end());
}

bool THiveNode::DeleteValue(std::string_view name) {
  auto it = valueIndex_.find(HiveFoldName(name));
  if (it == valueIndex_.end()) return false;
  std::size_t position = it->second;
  valueIndex_.erase(it);
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(position));
  DropFromIndex(valueIndex_, position);
  return true;
}

std::vector<std::string> THiveNode::ValueNames() const {
  std::vector<std::string> names;
  names.reserve(values_.size());
  for (const auto &value : values_) names.push_back(value.Name);
  return names;
}

void THiveNode::Clear() {
  // Destroying the sub-key pointers frees every node below; this node keeps its name and Id.
  subKeys_.clear();
  subKeyIndex_.clear();
  values_.clear();
  valueIndex_.clear();
}

}  // namespace skimbolt
