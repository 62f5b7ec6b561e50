#include "platform/RandomSource.h"

namespace skimbolt {

TProgramRandom &TProgramRandom::Instance() {
  // Never destroyed: abandoned walker threads may still draw from it at exit.
  static TProgramRandom *const instance = new TProgramRandom;
  return *instance;
}

TProgramRandom::TProgramRandom() {
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device()};
  engine_.seed(seed);
}

TProgramRandom::TProgramRandom(std::uint64_t seed) : engine_(seed) {}

std::int32_t TProgramRandom::Random(std::int32_t range) {
  if (range <= 0) return 0;
  std::uniform_int_distribution<std::int32_t> draw(0, range - 1);
  std::lock_guard<std::mutex> lock(mutex_);
  return draw(engine_);
}

}  // namespace skimbolt
