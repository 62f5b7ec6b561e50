/*
 * Writes log lines to an optional sink, filtered by a verbosity level, and frames the start and
 * end of an execution between separator lines.
 */
#include "crawl/LogSink.h"

#include "catalog/MessageCatalog.h"
#include "catalog/MessageIds.h"

namespace skimbolt {

void WriteLogLine(ILogSink *sink, int verbosity, int level, std::string_view line) {
  // Level 0 or below is never written; at verbosity 1, level-1 lines pass and level-2 lines are
  // dropped.
  if (!sink || level < 1 || verbosity < level) return;
  sink->AppendLogLine(line);
}

std::string LogSeparatorLine() { return std::string(76, '*'); }

void WriteExecutionBanner(ILogSink *sink, int loggingVerbose, bool begin) {
  if (!sink || (loggingVerbose != 1 && loggingVerbose != 2)) return;
  const std::string separator = LogSeparatorLine();
  sink->AppendLogLine(separator);
  sink->AppendLogLine(GetCatalogText(begin ? msg::EXECUTIONBEGIN : msg::EXECUTIONEND));
  sink->AppendLogLine(separator);
}

}  // namespace skimbolt
