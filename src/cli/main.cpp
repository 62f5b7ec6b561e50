// skimbolt-cli: the headless runner of the Skimbolt engine.
#include <iostream>
#include <string>
#include <vector>

#include "CliRun.h"

int main(int argc, char **argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int code = skimbolt::cli::RunCli(arguments, std::cout, std::cerr);
  std::cout.flush();
  return code;
}
