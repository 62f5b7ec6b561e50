#include "text/CdataSections.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/AsciiText.h"
#include "text/EntityDecoding.h"

namespace skimbolt {

namespace {

constexpr std::string_view kOpen = "[cdata[";  // compared ignoring ASCII case
constexpr std::string_view kClose = "]]";
constexpr std::size_t kNone = std::string_view::npos;

// The text being processed: the output so far followed by the unread rest of
// the input. Positions count from the start of the output. The output is
// either a string of its own or, when sections are only removed, the list of
// the input's ranges that it keeps: the bytes stay where they are until the
// end, when the kept ranges are joined within the input's own storage.
class TJoinedText {
 public:
  // The output goes to `out`, a string of its own.
  TJoinedText(std::string &out, std::string_view in) : out_(&out), in_(in), written_(out.size()) {}
  // The output is made of ranges of `text`.
  explicit TJoinedText(std::string_view text) : in_(text) {}

  std::size_t Size() const { return written_ + in_.size() - read_; }
  char At(std::size_t k) const { return k < written_ ? OutputAt(k) : in_[read_ + k - written_]; }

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
    for (; from < to && from < written_; ++from) slice += OutputAt(from);
    if (from < to) slice.append(in_.substr(read_ + from - written_, to - from));
    return slice;
  }

  // Replaces [from, to) by `content`; `to` is past the output's end. An
  // output of ranges takes no content.
  void Replace(std::size_t from, std::size_t to, std::string_view content) {
    if (from >= written_) {
      Keep(from - written_);  // the bytes before the section
      read_ += to - from;
    } else {
      read_ += to - written_;  // the section began in the last bytes written
      Truncate(from);
    }
    if (!content.empty()) {
      out_->append(content);
      written_ = out_->size();
    }
  }

  // The rest of the input goes to the output as it is.
  void Flush() { Keep(in_.size() - read_); }

  std::size_t OutputSize() const { return written_; }

  // An output of ranges, joined within `text` (the input's storage): at its
  // start when `atStart`, else at whichever end of the text moves the fewer
  // bytes. The part of `text` that holds the output.
  std::string_view JoinWithin(std::string &text, bool atStart) const {
    char *const data = text.data();
    const std::size_t n = text.size();
    if (kept_.empty()) return std::string_view(data, 0);
    const std::size_t fromStart = written_ - (kept_.front().From == 0 ? kept_.front().Size() : 0);
    const std::size_t fromEnd = written_ - (kept_.back().To == n ? kept_.back().Size() : 0);
    if (atStart || fromStart <= fromEnd) {
      // Each range moves down behind the ones before it.
      std::size_t at = 0;
      for (const TRange &range : kept_) {
        if (at != range.From) std::memmove(data + at, data + range.From, range.Size());
        at += range.Size();
      }
      return std::string_view(data, written_);
    }
    // Each range moves up in front of the ones after it.
    std::size_t at = n;
    for (auto range = kept_.rbegin(); range != kept_.rend(); ++range) {
      at -= range->Size();
      if (at != range->From) std::memmove(data + at, data + range->From, range->Size());
    }
    return std::string_view(data + at, written_);
  }

 private:
  struct TRange {
    std::size_t From, To;
    std::size_t Size() const { return To - From; }
  };

  bool MarkAt(std::string_view mark, std::size_t k, std::size_t size) const {
    if (size - k < mark.size()) return false;
    for (std::size_t i = 0; i < mark.size(); ++i)
      if (LowerAscii(At(k + i)) != mark[i]) return false;
    return true;
  }

  // Byte k of the output; with ranges, looked for from the output's end
  // (only its last few bytes are ever read).
  char OutputAt(std::size_t k) const {
    if (out_ != nullptr) return (*out_)[k];
    std::size_t end = written_;
    for (auto range = kept_.rbegin();; ++range) {
      const std::size_t start = end - range->Size();
      if (k >= start) return in_[range->From + (k - start)];
      end = start;
    }
  }

  // The next `count` bytes of the input go to the output.
  void Keep(std::size_t count) {
    if (count == 0) return;
    if (out_ != nullptr)
      out_->append(in_.substr(read_, count));
    else if (!kept_.empty() && kept_.back().To == read_)
      kept_.back().To += count;
    else
      kept_.push_back({read_, read_ + count});
    written_ += count;
    read_ += count;
  }

  // The output's last bytes from `size` on are dropped.
  void Truncate(std::size_t size) {
    if (out_ != nullptr) {
      out_->resize(size);
    } else {
      std::size_t drop = written_ - size;
      while (drop > 0) {
        TRange &last = kept_.back();
        const std::size_t cut = std::min(drop, last.Size());
        last.To -= cut;
        drop -= cut;
        if (last.Size() == 0) kept_.pop_back();
      }
    }
    written_ = size;
  }

  std::string *out_ = nullptr;  // null: the output is kept_
  std::string_view in_;
  std::size_t written_ = 0;  // the output's length
  std::size_t read_ = 0;     // the input read so far
  std::vector<TRange> kept_;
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
  text.resize(joined.JoinWithin(text, true).size());
}

std::string_view RemoveCdataSectionsWithin(std::string &text) {
  TJoinedText joined(text);
  ProcessSections(joined, false);
  return joined.JoinWithin(text, false);
}

}  // namespace skimbolt
