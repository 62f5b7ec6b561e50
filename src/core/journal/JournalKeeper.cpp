/*
 * Parses host shards and runs a session's journal file from the main thread, while walker threads
 * reach the open file only through the atomic current_ pointer. Start opens the file, writes every
 * site row and starts a timer whose Tick writes the rows that changed and reports a fault once.
 * Close writes the last rows and the end mark, detaches the file from the walkers and keeps it in
 * closed_. written_ holds the last row written for each site URL, so WriteSites posts only the
 * rows that differ; Restore fills it with the rows it brings back, so those are not written again.
 */
#include "journal/JournalKeeper.h"

#include <charconv>

#include "analysis/im/ImResults.h"
#include "config/Options.h"
#include "crawl/SiteItem.h"
#include "crawl/SiteList.h"
#include "crawl/SiteWalkerCapabilities.h"
#include "crawl/TURI.h"
#include "journal/JournalSiteOptions.h"

namespace skimbolt {

namespace {

// from_chars accepts no sign and no spaces, and the whole text must be used up. So "3/8" parses,
// while "3 /8", "/8" and "+3/8" do not.
bool ParseCount(std::string_view text, std::uint32_t &value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Sites whose walk stopped before its end: they go on when the walk does.
bool Unfinished(TSiteState state) { return IsActiveState(state) || state == ssCanceled; }

}  // namespace

std::optional<TShard> ParseShard(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  TShard shard;
  if (!ParseCount(text.substr(0, slash), shard.Index) || !ParseCount(text.substr(slash + 1), shard.Count))
    return std::nullopt;
  // "8/8" and "0/0" are refused because the index must be below a count of at least 1.
  if (shard.Count == 0 || shard.Count > kMaxShards || shard.Index >= shard.Count) return std::nullopt;
  return shard;
}

std::uint32_t ShardOfHost(std::string_view host, std::uint32_t count) {
  // FNV-1a, 64 bits, over the lower-cased host.
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : host) {
    // Only ASCII letters are lowered, so differently cased forms of a host fall in the same shard.
    // Other bytes are hashed as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  // A count of 0 returns shard 0 instead of dividing by zero.
  return count == 0 ? 0 : static_cast<std::uint32_t>(hash % count);
}

TJournalKeeper::TJournalKeeper(TProgram &program, ISiteAdder &next) : program_(program), next_(next) {}

TJournalKeeper::~TJournalKeeper() {
  // The timer is stopped so that Tick never runs on a keeper that is gone. Clearing current_ makes
  // walkers drop their records before the files (closed_ included) are destroyed.
  if (timer_ && program_.Dispatcher) program_.Dispatcher->StopTimer(timer_);
  current_.store(nullptr);
}

bool TJournalKeeper::InShard(std::string_view url) const {
  if (shard_.Count <= 1) return true;
  const TURI uri{std::string(url)};
  // A URL that cannot be parsed is passed on, so that next_ refuses it and records why.
  if (!uri.IsValid()) return true;  // refused further on, with its reason
  return ShardOfHost(uri.Host, shard_.Count) == shard_.Index;
}

TJournalFault TJournalKeeper::Start(const std::string &path, bool fresh, TJournalLimits limits) {
  // A journal still open is closed as cut off (not ended), without waiting for its last write.
  if (file_) Close(false);
  try {
    file_ = std::make_unique<TJournalFile>(path, fresh, limits);
  } catch (const EJournalDb &error) {
    // file_ is null here, so Active() reports that no journal is open.
    return error.Fault();
  }
  faultTold_ = false;
  // A journal that goes on holds the rows restored from it already.
  if (fresh) written_.clear();
  current_.store(file_.get());
  // The session's sites are in the journal before any walker starts: a walk
  // killed at once still goes on from them.
  WriteSites();
  // The flush puts the site rows on disk before any walker runs.
  file_->Flush();
  // Only one timer runs across several Start calls; Close stops it.
  if (program_.Dispatcher && !timer_)
    timer_ = program_.Dispatcher->StartTimer(TJournalFile::kWriteInterval, [this] { Tick(); });
  return TJournalFault::None;
}

void TJournalKeeper::Close(bool ended, bool wait) {
  if (!file_) return;
  // Rows are written while current_ still points at the file. Clearing current_ before Close means
  // walkers stop handing records to a file that is closing.
  WriteSites();
  file_->MarkEnded(ended);
  current_.store(nullptr);
  file_->Close(wait);
  // Checked after Close so that a fault from the last write is still reported.
  CheckFault();
  // The file is kept rather than destroyed, because a walker that loaded current_ earlier may
  // still be calling it.
  closed_.push_back(std::move(file_));
  if (timer_ && program_.Dispatcher) program_.Dispatcher->StopTimer(timer_);
  timer_ = 0;
}

std::string TJournalKeeper::Path() const { return file_ ? file_->Path() : std::string(); }

bool TJournalKeeper::Flush() {
  if (!file_) return false;
  WriteSites();
  const bool ok = file_->Flush();
  CheckFault();
  return ok;
}

void TJournalKeeper::Tick() {
  WriteSites();
  CheckFault();
}

void TJournalKeeper::CheckFault() {
  // When no journal is open, the file closed last is checked, which catches faults from its final
  // write. faultTold_ is reset only by Start.
  const TJournalFile *file = file_ ? file_.get() : (closed_.empty() ? nullptr : closed_.back().get());
  if (!file || faultTold_) return;
  const TJournalFault fault = file->Fault();
  if (fault == TJournalFault::None) return;
  faultTold_ = true;
  if (onFault_) onFault_(fault);
}

void TJournalKeeper::WriteSites() {
  // After a fault, no rows are built; the file would drop them anyway.
  if (!file_ || !program_.Sites || file_->Fault() != TJournalFault::None) return;
  const TSiteList &sites = *program_.Sites;
  for (std::size_t i = 0; i < sites.Count(); ++i) {
    const TSiteItem &item = sites.Item(i);
    // A URL seen for the first time gets its Url and options text once; the options are not
    // written again later.
    auto [entry, added] = written_.try_emplace(item.URL);
    TJournalSite &row = entry->second;
    if (added) {
      row.Url = item.URL;
      if (item.Capabilities) row.Options = SiteOptionsText(*item.Capabilities);
    }
    // Binds the item's TWalkCounters base, so only the counters are compared and copied.
    const TWalkCounters &counters = item;
    const bool changed = added || row.Level != item.Level || row.State != item.State ||
                         row.StatusDetail != item.StatusDetail ||
                         !(row.Counters == counters);
    if (!changed) continue;
    row.Level = item.Level;
    row.State = item.State;
    row.StatusDetail = item.StatusDetail;
    row.Counters = counters;
    file_->SiteChanged(row);
  }
}

std::size_t TJournalKeeper::Restore(const TJournalContent &content, bool withQueues) {
  std::size_t goingOn = 0;
  TSiteList &sites = *program_.Sites;
  // The findings of a site that is in the session already are there too.
  std::vector<bool> restored(content.Sites.size(), false);
  for (std::size_t index = 0; index < content.Sites.size(); ++index) {
    const TJournalSite &site = content.Sites[index];
    const TURI uri(site.Url);
    // A site already in the session is skipped, and its flag in `restored` stays false, so its
    // findings are not recorded twice.
    if (sites.FindBySiteURL(uri.GetSiteURL())) continue;
    // Capabilities start from the program's options, and the site's saved options text is applied
    // on top.
    auto capabilities = CreateCapabilities(*program_.Options);
    ApplySiteOptionsText(site.Options, *capabilities);
    const std::size_t before = sites.Count();
    // The new site is taken to be the last item only when AddSite succeeded and the list actually
    // grew.
    if (!next_.AddSite(false, false, false, -1, site.Level, *capabilities, site.Url) || sites.Count() == before)
      continue;
    restored[index] = true;
    TSiteItem &item = sites.Item(sites.Count() - 1);
    // Assigns to the item's counters base, leaving the rest of the item as AddSite made it.
    static_cast<TWalkCounters &>(item) = site.Counters;
    item.StatusDetail = site.StatusDetail;
    if (withQueues && Unfinished(site.State)) {
      ++goingOn;
      item.State = ssQueued;
      if (!site.Done.empty() || !site.Queued.empty())
        item.Resume = std::make_shared<TSiteResume>(TSiteResume{site.Done, site.Queued});
      item.RewriteRow("-", false);
    } else {
      // A merged site that never ran keeps its cleared figures.
      item.SetState(site.State);
    }
    TJournalSite written = site;
    written.Done.clear();
    written.Queued.clear();
    written.State = item.State;
    // The row stored has the item's new state and no page lists, so WriteSites treats the site as
    // already written until it changes.
    written_[site.Url] = std::move(written);
  }
  if (program_.ImResults) {
    for (std::size_t i = 0; i < content.Findings.size(); ++i) {
      // FindingSites is indexed only when it has an entry for this finding; a finding without one
      // is recorded.
      if (i < content.FindingSites.size() && !restored[content.FindingSites[i]]) continue;
      const TJournalFinding &finding = content.Findings[i];
      program_.ImResults->RecordIm(finding.Identifier, finding.PageUrl, finding.Network);
    }
  }
  return goingOn;
}

bool TJournalKeeper::AddSite(bool showDialogs, bool force, bool selected, std::ptrdiff_t insertIndex,
                             std::uint8_t level, const TSiteWalkerCapabilities &capabilities, std::string_view url) {
  // A site of another shard is refused before next_ sees it.
  if (!InShard(url)) return false;
  const bool added = next_.AddSite(showDialogs, force, selected, insertIndex, level, capabilities, url);
  // Written now: the page that found the site is marked done after this.
  if (added) WriteSites();
  return added;
}

bool TJournalKeeper::AddRedirectedSite(std::uint8_t level, const TSiteWalkerCapabilities &capabilities,
                                       std::string_view url, std::int32_t redirectHops) {
  if (!InShard(url)) return false;
  const bool added = next_.AddRedirectedSite(level, capabilities, url, redirectHops);
  if (added) WriteSites();
  return added;
}

void TJournalKeeper::PageQueued(std::string_view siteUrl, std::string_view page) {
  // The pointer is loaded once; when no journal is open, the record is dropped.
  if (TJournalFile *file = current_.load()) file->PageQueued(siteUrl, page);
}

void TJournalKeeper::PageDone(std::string_view siteUrl, std::string_view page, std::vector<TJournalFinding> findings) {
  if (TJournalFile *file = current_.load()) file->PageDone(siteUrl, page, std::move(findings));
}

}  // namespace skimbolt
