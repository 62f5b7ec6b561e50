#pragma once
// The end of an output of skimbolt-cli: every result written must reach its
// file or the standard output, or the user is told why, with the system's
// error text, and the program exits non-zero. Main thread.

#include <fstream>
#include <iosfwd>
#include <string>

namespace skimbolt::cli {

// Exit code of a run whose results could not all be written.
inline constexpr int kExitOutputFailed = 1;

// Flushes `stream` and checks that every write to it succeeded; when one
// failed, writes "cannot write <name>: <system error text>" to `err` and
// returns false. `name` is a file name, or empty for the standard output.
bool FinishOutput(std::ostream &stream, const std::string &name, std::ostream &err);

// Flushes and closes `file`, then as FinishOutput.
bool FinishFile(std::ofstream &file, const std::string &name, std::ostream &err);

}  // namespace skimbolt::cli
