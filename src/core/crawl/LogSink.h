#pragma once
// Where log lines go: the log box of the desktop program, the standard output
// of the command-line program, a list in the tests. Lines are appended on the
// main thread only (walkers hand them over through a synchronous call).

#include <string>
#include <string_view>

namespace skimbolt {

class ILogSink {
 public:
  virtual ~ILogSink() = default;
  // Appends one line and makes it the selected, visible last line.
  virtual void AppendLogLine(std::string_view line) = 0;
};

// Writes `line` when `verbosity` (a walker's "LoggingVerbose" at its
// creation: 0 none, 1 standard, 2 detail) is at least `level` (1 or 2).
// Nothing without a sink. Main thread.
void WriteLogLine(ILogSink *sink, int verbosity, int level, std::string_view line);

// The line of 76 asterisks around the execution banners.
std::string LogSeparatorLine();

// The three banner lines (separator, "** EXECUTION BEGIN" or "** EXECUTION
// END" from the catalog, separator) when `loggingVerbose` is 1 or 2.
void WriteExecutionBanner(ILogSink *sink, int loggingVerbose, bool begin);

}  // namespace skimbolt
