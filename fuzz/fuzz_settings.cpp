// The settings-file reader: any text, and the text it writes back must read
// back to the same tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/HiveNode.h"
#include "platform/HiveTextFormat.h"

using namespace skimbolt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  THiveNode root("");
  if (!ParseHiveText(text, root).Ok()) return 0;
  const std::string written = WriteHiveText(root);
  THiveNode again("");
  if (!ParseHiveText(written, again).Ok()) __builtin_trap();
  if (WriteHiveText(again) != written) __builtin_trap();
  return 0;
}
