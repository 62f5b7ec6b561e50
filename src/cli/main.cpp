// skimbolt-cli: the headless runner of the Skimbolt engine.
#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::puts("usage: skimbolt-cli [--help]");
      return 0;
    }
  }
  std::fputs("skimbolt-cli: nothing to do (try --help)\n", stderr);
  return 2;
}
