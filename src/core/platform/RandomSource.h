#pragma once
// Random numbers for the crawl engine: an interface so that the furtive identity,
// the pauses and the referer changes can be driven by a fixed sequence in tests,
// and the program-wide generator, seeded once, that every walker shares.

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>

namespace skimbolt {

class IRandomSource {
 public:
  virtual ~IRandomSource() = default;
  // A uniformly drawn integer in [0, range); 0 when range <= 0.
  virtual std::int32_t Random(std::int32_t range) = 0;
};

// The program-wide generator: a Mersenne twister seeded once (from the system's
// entropy source) on first use. Safe to call from any thread.
class TProgramRandom final : public IRandomSource {
 public:
  // The single instance used by the running program.
  static TProgramRandom &Instance();

  // A generator of its own with a fixed seed (tests, benchmarks).
  explicit TProgramRandom(std::uint64_t seed);

  std::int32_t Random(std::int32_t range) override;

 private:
  TProgramRandom();

  std::mutex mutex_;
  std::mt19937_64 engine_;
};

}  // namespace skimbolt
