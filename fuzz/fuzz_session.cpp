// The session reader: any bytes as a session file (decoded, parsed with the
// description, settings applied to a store of defaults) read exactly as the
// frozen reader it replaced reads them, as a file and as clipboard text; and
// any value written as element text or CDATA must read back unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ReferenceSessionReader.h"
#include "config/Options.h"
#include "session/VORXFormat.h"
#include "session/VORXManager.h"

using namespace skimbolt;

namespace {

TOptions &Store() {
  static const std::unique_ptr<TOptions> options = TOptions::CreateDefaults();
  return *options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  TVORXManager manager(Store());
  const TVORXDocument document = manager.ParseDocument(bytes, true);
  const std::string reference = reference_reader::DecodeDocument(bytes);
  if (!(document == reference_reader::ParseDocument(reference, true, Store()))) __builtin_trap();
  if (!(manager.ParseDocument(bytes, false) == reference_reader::ParseDocument(reference, false, Store())))
    __builtin_trap();
  if (document.Error == TVORXError::None || document.Error == TVORXError::Repairable) {
    manager.ApplySettings(document);
    for (const TVORXSiteRecord &site : document.Sites) {
      if (site.Url.empty()) __builtin_trap();
    }
  }

  // A value written as an element reads back as itself, as text and as CDATA.
  // The writer keeps no control characters and the reader trims blanks at the
  // ends, and the five bytes Windows-1252 leaves undefined have no UTF-8 form:
  // the value is taken without them.
  std::string storage;
  const std::string_view text = DecodeVORXDocument(bytes, storage);
  std::string value;
  for (const char c : text.substr(0, 512)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) {
      continue;
    }
    value += c;
  }
  while (!value.empty() && value.back() == ' ') value.pop_back();
  while (!value.empty() && value.front() == ' ') value.erase(0, 1);
  for (const bool cdata : {false, true}) {
    std::string element;
    WriteVORXElement(element, "Url", value, 0, cdata);
    std::string elementStorage;
    const std::string raw = ReadVORXElement(DecodeVORXDocument(element, elementStorage), "Url", cdata);
    const std::string read = cdata ? UnescapeVORXCdata(raw) : UnescapeVORXText(raw);
    if (read != value) __builtin_trap();
  }
  return 0;
}
