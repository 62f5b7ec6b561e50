#pragma once
// A random source that plays back a fixed list of draws (each taken modulo the
// range asked for, then the list starts again) and records the ranges asked.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/RandomSource.h"

namespace skimbolt::testing {

class ScriptedRandom final : public IRandomSource {
 public:
  explicit ScriptedRandom(std::vector<std::int32_t> draws) : draws_(std::move(draws)) {}

  std::int32_t Random(std::int32_t range) override {
    ranges.push_back(range);
    if (range <= 0 || draws_.empty()) return 0;
    const std::int32_t value = draws_[next_++ % draws_.size()];
    return value % range;
  }

  std::vector<std::int32_t> ranges;

 private:
  std::vector<std::int32_t> draws_;
  std::size_t next_ = 0;
};

}  // namespace skimbolt::testing
