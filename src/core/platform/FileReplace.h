#pragma once
// Whole-file writes that never leave a half-written file behind, and whole-file
// reads. Used by session saving and by every export.
//
// ReplaceFileContents writes the bytes to a temporary file in the target's
// folder, flushes it to disk and renames it over the target only when
// everything was written, so the previous file stays whole until the new one
// replaces it; a failure removes the temporary file and leaves the target as
// it was. A new file gets mode 0644 (less the process's umask); an existing
// file keeps its mode. Stateless; any thread.

#include <functional>
#include <string>
#include <string_view>

namespace skimbolt {

enum class TFileReplaceOutcome {
  Replaced = 0,
  CannotCreate = 1,  // the temporary file could not be created (folder missing, not writable...)
  CannotWrite = 2,   // writing, flushing, closing or the final rename failed
};

struct TFileReplaceResult {
  TFileReplaceOutcome Outcome = TFileReplaceOutcome::Replaced;
  int SystemError = 0;  // errno behind a failure
  bool Ok() const noexcept { return Outcome == TFileReplaceOutcome::Replaced; }
};

TFileReplaceResult ReplaceFileContents(const std::string &path, std::string_view bytes);

// The same for a file that a library writes by name: `write` receives the
// path of an empty temporary file in the target's folder, fills it and
// returns true on success; the temporary file then replaces the target.
TFileReplaceResult ReplaceFileWith(const std::string &path, const std::function<bool(const std::string &)> &write);

// The whole file as bytes. False (and `systemError` set) when it cannot be
// opened or read; a path naming a folder cannot be read.
bool ReadWholeFile(const std::string &path, std::string &bytes, int &systemError);

}  // namespace skimbolt
