#pragma once
// The command line of a benchmark: "--flag VALUE" pairs and bare switches,
// read by a table of the flags it knows. A flag not in the table, a flag
// without its value, or a value its reader refuses (std::stoul and the like
// throw std::logic_error) ends the benchmark through its usage function.
// Header-only.

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace skimbolt::bench {

struct TBenchFlag {
  std::string_view Name;
  // Reads the flag's value ("" for a switch).
  std::function<void(const std::string &value)> Read;
  bool TakesValue = true;
};

// Reads argv[1...] by `flags`; `usage` prints the usage line and exits.
inline void ReadBenchArguments(int argc, char **argv, std::initializer_list<TBenchFlag> flags, void (*usage)()) {
  for (int i = 1; i < argc; ++i) {
    const TBenchFlag *flag = nullptr;
    for (const TBenchFlag &known : flags)
      if (known.Name == argv[i]) flag = &known;
    if (!flag || (flag->TakesValue && i + 1 >= argc)) {
      usage();
      return;
    }
    const std::string value = flag->TakesValue ? argv[++i] : "";
    try {
      flag->Read(value);
    } catch (const std::logic_error &) {
      usage();
      return;
    }
  }
}

}  // namespace skimbolt::bench
