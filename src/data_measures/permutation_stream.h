#pragma once
// The generator of the permutation importance, the same bytes on every machine and standard
// library: no std:: engine or distribution.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rlx::data_measures {

// SplitMix64: state += 0x9E3779B97F4A7C15, then the state mixed into the output.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t state) : state_(state) {}
  uint64_t Next();

 private:
  uint64_t state_;
};

// xoshiro256**, its four words the first four outputs of SplitMix64 from `seed`.
class Xoshiro256StarStar {
 public:
  explicit Xoshiro256StarStar(uint64_t seed);
  uint64_t Next();

 private:
  uint64_t s_[4];
};

// The stream of (seed, repeat, input): key = h(h(h(seed) ^ repeat) ^ input), h(x) the first
// output of SplitMix64 from state x.
uint64_t StreamKey(uint64_t seed, uint64_t repeat, uint64_t input);

// A uniform integer below bound (at least 1), by Lemire's nearly divisionless method on 64 bits:
// the high word of x × bound, x drawn again while the low word is below 2^64 mod bound.
uint64_t Below(Xoshiro256StarStar& engine, uint64_t bound);

// Fisher–Yates from the end: for k = n − 1 down to 1, swap order[k] with order[Below(k + 1)].
void Shuffle(Xoshiro256StarStar& engine, std::vector<size_t>& order);

}  // namespace rlx::data_measures
