#pragma once
// Starts another program detached from this one: in its own session, with
// its arguments handed over as a list (never through a shell), standard
// input from /dev/null, and never waited for (it is not left as a zombie).
// Main thread or any thread.

#include <string>
#include <vector>

namespace skimbolt {

// 0 when the program was started; otherwise the system's error number of the
// failure (the program missing or not executable gives the exec error).
int StartDetachedProcess(const std::string &program, const std::vector<std::string> &arguments);

}  // namespace skimbolt
