#include "text/CdataSections.h"

#include <algorithm>
#include <cstring>

#include "platform/AsciiText.h"
#include "text/EntityDecoding.h"

namespace skimbolt {

namespace {

constexpr std::string_view kOpen = "[cdata[";  // compared ignoring ASCII case
constexpr std::string_view kClose = "]]";
constexpr std::size_t kNone = std::string_view::npos;

// The text being processed: the output so far followed by the unread rest of
// the input. Positions count from the start of the output.
class TJoinedText {
 public:
  TJoinedText(std::string &out, std::string_view in) : out_(out), in_(in) {}

  std::size_t Size() const { return out_.size() + in_.size() - read_; }
  char At(std::size_t k) const { return k < out_.size() ? out_[k] : in_[read_ + k - out_.size()]; }

  // First position >= from where `mark` begins (ASCII case ignored), or kNone.
  std::size_t Find(std::string_view mark, std::size_t from) const {
    const std::size_t size = Size();
    // Inside the output (at most a few bytes: searches begin near its end).
    for (std::size_t k = from; k < out_.size(); ++k)
      if (MarkAt(mark, k, size)) return k;
    // Inside the input: a byte search for the mark's first byte, then the rest.
    std::size_t p = read_ + (std::max(from, out_.size()) - out_.size());
    while (p < in_.size()) {
      const void *hit = std::memchr(in_.data() + p, mark.front(), in_.size() - p);
      if (!hit) return kNone;
      p = static_cast<std::size_t>(static_cast<const char *>(hit) - in_.data());
      const std::size_t k = out_.size() + (p - read_);
      if (MarkAt(mark, k, size)) return k;
      ++p;
    }
    return kNone;
  }

  // The bytes [from, to).
  std::string Slice(std::size_t from, std::size_t to) const {
    std::string slice;
    slice.reserve(to - from);
    for (; from < to && from < out_.size(); ++from) slice += out_[from];
    if (from < to) slice.append(in_.substr(read_ + from - out_.size(), to - from));
    return slice;
  }

  // Replaces [from, to) by `content`; `to` is past the output's end.
  void Replace(std::size_t from, std::size_t to, std::string_view content) {
    const std::size_t written = out_.size();
    if (from >= written)
      out_.append(in_.substr(read_, from - written));  // the bytes before the section
    else
      out_.resize(from);  // the section began in the last bytes written
    read_ += to - written;
    out_.append(content);
  }

  // The rest of the input goes to the output as it is.
  void Flush() {
    out_.append(in_.substr(read_));
    read_ = in_.size();
  }

  std::size_t OutputSize() const { return out_.size(); }

 private:
  bool MarkAt(std::string_view mark, std::size_t k, std::size_t size) const {
    if (size - k < mark.size()) return false;
    for (std::size_t i = 0; i < mark.size(); ++i)
      if (LowerAscii(At(k + i)) != mark[i]) return false;
    return true;
  }

  std::string &out_;
  std::string_view in_;
  std::size_t read_ = 0;
};

std::string ProcessSections(std::string_view input, bool keepContent) {
  std::string out;
  out.reserve(input.size());
  TJoinedText text(out, input);
  std::size_t openFrom = 0, closeFrom = 0;
  while (true) {
    const std::size_t a = text.Find(kOpen, openFrom);
    if (a == kNone) break;
    const std::size_t b = text.Find(kClose, closeFrom);
    if (b == kNone || a >= b) break;
    std::string content;
    if (keepContent) content = DecodeEscapes(text.Slice(a + kOpen.size(), b), true);
    const std::size_t end = std::min(b + 3, text.Size());
    text.Replace(a, end, content);
    // A mark can begin at the earliest 6 bytes (an opening one) or 1 byte (a
    // closing one) before the end of what was written.
    const std::size_t written = text.OutputSize();
    openFrom = written >= kOpen.size() - 1 ? written - (kOpen.size() - 1) : 0;
    closeFrom = written >= 1 ? written - 1 : 0;
  }
  text.Flush();
  return out;
}

}  // namespace

bool HasCdataOpening(std::string_view text) {
  std::string out;
  return TJoinedText(out, text).Find(kOpen, 0) != kNone;
}

std::string DecodeCdataSections(std::string_view text) { return ProcessSections(text, true); }
std::string RemoveCdataSections(std::string_view text) { return ProcessSections(text, false); }

}  // namespace skimbolt
