// The session reader: any bytes as a session file (decoded, parsed with the
// description, settings applied to a store of defaults) read exactly as the
// frozen reader it replaced reads them, as a file and as clipboard text; and
// any value written as element text or CDATA must read back unchanged.
#include <algorithm>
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
  // The document reads as UTF-8 (an older code-page file converted); the
  // value is its first characters, cut on a character's boundary, without the
  // control characters the writer never keeps, its blanks at the ends trimmed
  // as the reader trims them.
  std::string storage;
  const std::string_view text = DecodeVORXDocument(bytes, storage);
  std::size_t cut = std::min<std::size_t>(text.size(), 512);
  while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  std::string value;
  for (const char c : text.substr(0, cut)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) continue;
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
