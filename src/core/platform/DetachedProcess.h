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

// The same for the program in the open file `fd` (opened for reading): the
// very file that was opened is run, whatever its name points to meanwhile.
// `name` is the program's name handed to it as its first argument. A script
// is run by its interpreter through the descriptor, which the new program
// therefore inherits. The caller keeps `fd` and closes it.
int StartDetachedProcessFromFile(int fd, const std::string &name, const std::vector<std::string> &arguments);

}  // namespace skimbolt
