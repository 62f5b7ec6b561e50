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
// the input. Positions count from the start of the output. The output is
// either a string of its own or, when sections are only removed, the start of
// the input's own storage: the output never grows faster than the input is
// read, so the bytes kept are moved down within the one buffer.
class TJoinedText {
 public:
  // The output goes to `out`, a string of its own.
  TJoinedText(std::string &out, std::string_view in) : out_(out), in_(in), written_(out.size()) {}
  // The output overwrites `text` from its start.
  explicit TJoinedText(std::string &text) : out_(text), in_(text), inPlace_(true) {}

  std::size_t Size() const { return written_ + in_.size() - read_; }
  char At(std::size_t k) const { return k < written_ ? out_[k] : in_[read_ + k - written_]; }

  // First position >= from where `mark` begins (ASCII case ignored), or kNone.
  std::size_t Find(std::string_view mark, std::size_t from) const {
    const std::size_t size = Size();
    // Inside the output (at most a few bytes: searches begin near its end).
    for (std::size_t k = from; k < written_; ++k)
      if (MarkAt(mark, k, size)) return k;
    // Inside the input: a byte search for the mark's first byte, then the rest.
    std::size_t p = read_ + (std::max(from, written_) - written_);
    while (p < in_.size()) {
      const void *hit = std::memchr(in_.data() + p, mark.front(), in_.size() - p);
      if (!hit) return kNone;
      p = static_cast<std::size_t>(static_cast<const char *>(hit) - in_.data());
      const std::size_t k = written_ + (p - read_);
      if (MarkAt(mark, k, size)) return k;
      ++p;
    }
    return kNone;
  }

  // The bytes [from, to).
  std::string Slice(std::size_t from, std::size_t to) const {
    std::string slice;
    slice.reserve(to - from);
    for (; from < to && from < written_; ++from) slice += out_[from];
    if (from < to) slice.append(in_.substr(read_ + from - written_, to - from));
    return slice;
  }

  // Replaces [from, to) by `content`; `to` is past the output's end. Working
  // in place, the content must be empty.
  void Replace(std::size_t from, std::size_t to, std::string_view content) {
    if (from >= written_) {
      Keep(from - written_);  // the bytes before the section
      read_ += to - from;
    } else {
      read_ += to - written_;  // the section began in the last bytes written
      Truncate(from);
    }
    if (!content.empty()) {
      out_.append(content);
      written_ = out_.size();
    }
  }

  // The rest of the input goes to the output as it is.
  void Flush() {
    Keep(in_.size() - read_);
    if (inPlace_) out_.resize(written_);
  }

  std::size_t OutputSize() const { return written_; }

 private:
  bool MarkAt(std::string_view mark, std::size_t k, std::size_t size) const {
    if (size - k < mark.size()) return false;
    for (std::size_t i = 0; i < mark.size(); ++i)
      if (LowerAscii(At(k + i)) != mark[i]) return false;
    return true;
  }

  // The next `count` bytes of the input go to the output.
  void Keep(std::size_t count) {
    if (inPlace_) {
      // The output ends at or before the unread input: a move down, if any.
      if (written_ != read_ && count > 0) std::memmove(out_.data() + written_, in_.data() + read_, count);
    } else {
      out_.append(in_.substr(read_, count));
    }
    written_ += count;
    read_ += count;
  }

  void Truncate(std::size_t size) {
    if (!inPlace_) out_.resize(size);
    written_ = size;
  }

  std::string &out_;
  std::string_view in_;
  std::size_t written_ = 0;  // the output's length
  std::size_t read_ = 0;     // the input read so far
  bool inPlace_ = false;
};

void ProcessSections(TJoinedText &text, bool keepContent) {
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
}

}  // namespace

bool HasCdataOpening(std::string_view text) {
  std::string out;
  return TJoinedText(out, text).Find(kOpen, 0) != kNone;
}

std::string DecodeCdataSections(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  TJoinedText joined(out, text);
  ProcessSections(joined, true);
  return out;
}

std::string RemoveCdataSections(std::string_view text) {
  std::string out(text);
  RemoveCdataSectionsInPlace(out);
  return out;
}

void RemoveCdataSectionsInPlace(std::string &text) {
  TJoinedText joined(text);
  ProcessSections(joined, false);
}

}  // namespace skimbolt
