#include "data_measures/permutation_stream.h"

#include <utility>

namespace rlx::data_measures {
namespace {

__extension__ using Wide = unsigned __int128;

uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

uint64_t SplitMix64::Next() {
  uint64_t z = state_ += 0x9E3779B97F4A7C15u;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

Xoshiro256StarStar::Xoshiro256StarStar(uint64_t seed) {
  SplitMix64 words(seed);
  for (uint64_t& word : s_) word = words.Next();
}

uint64_t Xoshiro256StarStar::Next() {
  const uint64_t result = RotateLeft(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = RotateLeft(s_[3], 45);
  return result;
}

uint64_t StreamKey(uint64_t seed, uint64_t repeat, uint64_t input) {
  const auto h = [](uint64_t x) { return SplitMix64(x).Next(); };
  return h(h(h(seed) ^ repeat) ^ input);
}

uint64_t Below(Xoshiro256StarStar& engine, uint64_t bound) {
  Wide product = Wide{engine.Next()} * bound;
  auto low = static_cast<uint64_t>(product);
  if (low < bound) {
    const uint64_t threshold = (0 - bound) % bound;
    while (low < threshold) {
      product = Wide{engine.Next()} * bound;
      low = static_cast<uint64_t>(product);
    }
  }
  return static_cast<uint64_t>(product >> 64);
}

void Shuffle(Xoshiro256StarStar& engine, std::vector<size_t>& order) {
  for (size_t k = order.size(); k-- > 1;) std::swap(order[k], order[Below(engine, k + 1)]);
}

}  // namespace rlx::data_measures
