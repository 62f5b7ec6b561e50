#include "platform/RegExpr.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/RegExprDialect.h"

namespace skimbolt {

ERegExpr::ERegExpr(const std::string &message, int errorCode, std::ptrdiff_t position)
    : std::runtime_error(message), errorCode_(errorCode), position_(position) {}

namespace {

// Limits that turn a runaway search into an ERegExpr instead of a hang.
constexpr std::uint32_t kMatchLimit = 10'000'000;
constexpr std::uint32_t kDepthLimit = 1'000'000;
constexpr std::uint32_t kHeapLimitKiB = 256 * 1024;
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 4 * 1024 * 1024;
// Compiled patterns kept (for the process, and expressions per thread); a
// cache is emptied when it grows past this.
constexpr std::size_t kCacheCapacity = 2048;

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (length < 0) return "regular expression error " + std::to_string(code);
  return std::string(reinterpret_cast<const char *>(buffer), static_cast<std::size_t>(length));
}

// One compiled pattern; immutable once built, so it may be shared between
// objects and threads.
struct TCompiledPattern {
  pcre2_code *code = nullptr;
  int captureCount = 0;
  TCompiledPattern() = default;
  TCompiledPattern(const TCompiledPattern &) = delete;
  TCompiledPattern &operator=(const TCompiledPattern &) = delete;
  ~TCompiledPattern() { pcre2_code_free(code); }
};

using TCompiledPtr = std::shared_ptr<const TCompiledPattern>;

// Patterns and texts are UTF-8. A text may still hold bytes that are not
// (a page in another charset than it declared): such a byte never matches
// anything, not even ".", and the search goes on past it instead of failing.
// Without Unicode properties \w, \d, \s and the POSIX classes stay ASCII, as
// they are in the dialect; caseless matching folds every letter that has a
// case, accented and non-Latin ones included.
std::uint32_t CompileOptions(const TRegExprModifiers &m) {
  std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_UCP;
  if (m.caseless) options |= PCRE2_CASELESS;
  if (m.dotAll) options |= PCRE2_DOTALL;
  if (m.multiLine) options |= PCRE2_MULTILINE;
  if (m.extended) options |= PCRE2_EXTENDED;
  return options;
}

TCompiledPtr CompileTranslated(const TTranslatedPattern &translated) {
  const std::uint32_t options = CompileOptions(translated.modifiers);
  std::string key = std::to_string(options);
  key.push_back('\n');
  key += translated.pattern;

  // One cache for the process: a compiled pattern is immutable and every
  // thread matches it with match data and a JIT stack of its own, so each
  // pattern is compiled (and its machine code made) once instead of once per
  // walker thread. Threads reach it through their own table of expressions
  // (CompileExpression), so the lock is taken only on a thread's first use of
  // an expression. Never destroyed: a walker thread given up at exit may
  // still compile while static objects are torn down.
  struct TSharedCache {
    std::mutex guard;
    std::unordered_map<std::string, TCompiledPtr> patterns;
    pcre2_compile_context *context = pcre2_compile_context_create(nullptr);
    TSharedCache() { pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF); }
  };
  static TSharedCache &shared = *new TSharedCache();
  const std::lock_guard lock(shared.guard);
  auto &cache = shared.patterns;
  if (auto found = cache.find(key); found != cache.end()) return found->second;

  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code *code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.pattern.data()), translated.pattern.size(), options,
                    &errorCode, &errorOffset, shared.context);
  if (code == nullptr) {
    std::size_t index = std::min<std::size_t>(errorOffset, translated.sourceOffset.size() - 1);
    throw ERegExpr(ErrorText(errorCode), errorCode, static_cast<std::ptrdiff_t>(translated.sourceOffset[index]));
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter when unavailable
  auto compiled = std::make_shared<TCompiledPattern>();
  compiled->code = code;
  std::uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  compiled->captureCount = static_cast<int>(captures);

  // Patterns still in use stay alive through their holders' pointers.
  if (cache.size() >= kCacheCapacity) cache.clear();
  cache.emplace(std::move(key), compiled);
  return compiled;
}

// The compiled form of an expression as written, with the object's
// modifiers: the same as translating it and compiling the translation (the
// translation depends on nothing else), without translating it again each
// time a rule list is run. Per thread, without a lock; the compiled patterns
// themselves are shared by every thread.
// The pointer stays valid on this thread until the next call.
const TCompiledPtr &CompileExpression(std::string_view expression, const TRegExprModifiers &m) {
  // The key is built in storage kept from call to call: a known expression
  // costs no allocation.
  thread_local std::string key;
  key.clear();
  for (const bool flag : {m.caseless, m.russian, m.dotAll, m.greedy, m.multiLine, m.extended})
    key.push_back(flag ? '1' : '0');
  key += expression;
  thread_local std::unordered_map<std::string, TCompiledPtr> written;
  if (auto found = written.find(key); found != written.end()) return found->second;
  TCompiledPtr compiled = CompileTranslated(TranslatePattern(expression, m));
  if (written.size() >= kCacheCapacity) written.clear();
  return written.emplace(key, std::move(compiled)).first->second;
}

// Match context with the limits and a JIT stack, one per thread.
pcre2_match_context *ThreadMatchContext() {
  struct TContext {
    pcre2_match_context *context = pcre2_match_context_create(nullptr);
    pcre2_jit_stack *stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    TContext() {
      pcre2_set_match_limit(context, kMatchLimit);
      pcre2_set_depth_limit(context, kDepthLimit);
      pcre2_set_heap_limit(context, kHeapLimitKiB);
      if (stack != nullptr) pcre2_jit_stack_assign(context, nullptr, stack);
    }
    ~TContext() {
      pcre2_match_context_free(context);
      pcre2_jit_stack_free(stack);
    }
  };
  thread_local TContext context;
  return context.context;
}

struct TMatchDataDeleter {
  void operator()(pcre2_match_data *data) const { pcre2_match_data_free(data); }
};

}  // namespace

struct TRegExpr::Impl {
  TRegExprModifiers modifiers;
  TCompiledPtr compiled;
  std::unique_ptr<pcre2_match_data, TMatchDataDeleter> matchData;
  std::string_view input;
  bool matched = false;

  void Reset() {
    compiled.reset();
    matchData.reset();
    matched = false;
  }

  // Searches from `start`; updates the match state.
  bool Search(std::size_t start) {
    matched = false;
    if (start > input.size()) return false;
    int rc = pcre2_match(compiled->code, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), start, 0,
                         matchData.get(), ThreadMatchContext());
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) throw ERegExpr(ErrorText(rc), rc, -1);
    matched = true;
    return true;
  }

  const PCRE2_SIZE *Group(int i) const {
    if (!matched || i < 0 || i > compiled->captureCount) return nullptr;
    const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(matchData.get());
    if (ovector[2 * i] == PCRE2_UNSET) return nullptr;
    return ovector + 2 * i;
  }
};

TRegExpr::TRegExpr() : impl_(std::make_unique<Impl>()) {}
TRegExpr::TRegExpr(std::string_view expression) : TRegExpr() { expression_ = std::string(expression); }
TRegExpr::~TRegExpr() = default;
TRegExpr::TRegExpr(TRegExpr &&) noexcept = default;
TRegExpr &TRegExpr::operator=(TRegExpr &&) noexcept = default;

void TRegExpr::SetModifier(char letter, bool on) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (!ApplyModifier(impl_->modifiers, letter, on))
    throw std::invalid_argument(std::string("unknown regular-expression modifier: ") + letter);
  impl_->Reset();
}

bool TRegExpr::Modifier(char letter) const {
  TRegExprModifiers probe = impl_ ? impl_->modifiers : TRegExprModifiers{};
  TRegExprModifiers on = probe;
  if (!ApplyModifier(on, letter, true))
    throw std::invalid_argument(std::string("unknown regular-expression modifier: ") + letter);
  return on == probe;
}

void TRegExpr::SetExpression(std::string_view expression) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  expression_ = std::string(expression);
  impl_->Reset();
}

void TRegExpr::Compile() {
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->compiled) return;
  TCompiledPtr compiled = CompileExpression(expression_, impl_->modifiers);
  impl_->matchData.reset(pcre2_match_data_create_from_pattern(compiled->code, nullptr));
  if (!impl_->matchData) throw std::bad_alloc();
  impl_->compiled = std::move(compiled);
  impl_->matched = false;
}

bool TRegExpr::Exec(std::string_view input) {
  Compile();
  impl_->input = input;
  return impl_->Search(0);
}

bool TRegExpr::ExecNext() {
  if (!impl_ || !impl_->matched) return false;
  const PCRE2_SIZE *whole = impl_->Group(0);
  std::size_t start = whole[1];
  // An empty match (or one that ends before it starts, through \K) moves on
  // by one character so that the search always advances: past the
  // continuation bytes of a UTF-8 sequence too.
  if (whole[1] <= whole[0]) {
    start = whole[0] + 1;
    const std::string_view input = impl_->input;
    while (start < input.size() && (static_cast<unsigned char>(input[start]) & 0xC0) == 0x80) ++start;
  }
  return impl_->Search(start);
}

int TRegExpr::SubExprCount() {
  Compile();
  return impl_->compiled->captureCount;
}

std::string TRegExpr::Match(int i) const {
  const PCRE2_SIZE *group = impl_ ? impl_->Group(i) : nullptr;
  if (group == nullptr || group[1] < group[0]) return std::string();
  return std::string(impl_->input.substr(group[0], group[1] - group[0]));
}

std::ptrdiff_t TRegExpr::MatchPos(int i) const {
  const PCRE2_SIZE *group = impl_ ? impl_->Group(i) : nullptr;
  return group == nullptr ? -1 : static_cast<std::ptrdiff_t>(group[0]);
}

std::ptrdiff_t TRegExpr::MatchLen(int i) const {
  const PCRE2_SIZE *group = impl_ ? impl_->Group(i) : nullptr;
  if (group == nullptr) return -1;
  return group[1] < group[0] ? 0 : static_cast<std::ptrdiff_t>(group[1] - group[0]);
}

namespace {

// The replacement text for the current match: "$0".."$9" and "${nn}" expand
// to sub-matches, "\$" and "\\" stand for "$" and "\".
void AppendExpanded(std::string &out, const TRegExpr &re, std::string_view replacement) {
  const std::size_t n = replacement.size();
  for (std::size_t k = 0; k < n; ++k) {
    const char c = replacement[k];
    if (c == '\\' && k + 1 < n && (replacement[k + 1] == '$' || replacement[k + 1] == '\\')) {
      out.push_back(replacement[++k]);
      continue;
    }
    if (c == '$' && k + 1 < n) {
      const char d = replacement[k + 1];
      if (d >= '0' && d <= '9') {
        out += re.Match(d - '0');
        ++k;
        continue;
      }
      if (d == '{') {
        std::size_t j = k + 2;
        int group = 0;
        while (j < n && replacement[j] >= '0' && replacement[j] <= '9' && j < k + 8)
          group = group * 10 + (replacement[j++] - '0');
        if (j > k + 2 && j < n && replacement[j] == '}') {
          out += re.Match(group);
          k = j;
          continue;
        }
      }
    }
    out.push_back(c);
  }
}

}  // namespace

std::string TRegExpr::Replace(std::string_view input, std::string_view replacement, bool substitute) {
  std::string result;
  std::size_t copied = 0;
  if (Exec(input)) {
    do {
      const auto pos = static_cast<std::size_t>(MatchPos(0));
      const auto end = pos + static_cast<std::size_t>(MatchLen(0));
      if (pos >= copied) result.append(input.substr(copied, pos - copied));
      if (substitute) AppendExpanded(result, *this, replacement);
      else result.append(replacement);
      copied = std::max(copied, end);
    } while (ExecNext());
  }
  if (copied < input.size()) result.append(input.substr(copied));
  return result;
}

bool TRegExpr::MatchesIn(std::string_view expression, std::string_view input) {
  const pcre2_code *code = CompileExpression(expression, TRegExprModifiers{})->code;
  // Whether there is a match needs no group: one pair of offsets is enough
  // (a match with more groups than room still counts, with rc 0).
  thread_local const std::unique_ptr<pcre2_match_data, TMatchDataDeleter> matchData(
      pcre2_match_data_create(1, nullptr));
  if (!matchData) throw std::bad_alloc();
  const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), 0, 0, matchData.get(),
                             ThreadMatchContext());
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) throw ERegExpr(ErrorText(rc), rc, -1);
  return true;
}

}  // namespace skimbolt
