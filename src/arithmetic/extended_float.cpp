#include "arithmetic/extended_float.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace rlx::arithmetic {
namespace {

// A non-negative value significand x 2^exponent; the significand has its bit 63 set, or is 0.
// The exponent range is unbounded for our purposes: products of doubles stay far inside it.
struct Extended {
  uint64_t significand = 0;
  int exponent = 0;
};

struct Wide {  // 128 bits
  uint64_t high = 0;
  uint64_t low = 0;
};

Wide Multiply(uint64_t a, uint64_t b) {
  const uint64_t aLow = a & 0xFFFF'FFFFu, aHigh = a >> 32;
  const uint64_t bLow = b & 0xFFFF'FFFFu, bHigh = b >> 32;
  const uint64_t lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow, highHigh = aHigh * bHigh;
  const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFF'FFFFu) + (highLow & 0xFFFF'FFFFu);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), (middle << 32) | (lowLow & 0xFFFF'FFFFu)};
}

Extended FromDouble(double value) {
  const auto bits = std::bit_cast<uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t significand = bits & ((uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased != 0) {
    significand |= uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  if (significand == 0) return {};
  const int shift = std::countl_zero(significand);
  return {significand << shift, exponent - shift};
}

// Rounds (high:low) x 2^exponent, with `sticky` standing for non-zero bits below low, to a
// 64-bit significand, to nearest with ties to even.
Extended Round(Wide value, int exponent, bool sticky) {
  if (value.high == 0 && value.low == 0) return {};
  const int shift = value.high != 0 ? std::countl_zero(value.high) : 64 + std::countl_zero(value.low);
  if (shift >= 64) {
    value = {value.low << (shift - 64), 0};
  } else if (shift > 0) {
    value = {(value.high << shift) | (value.low >> (64 - shift)), value.low << shift};
  }
  exponent -= shift;
  uint64_t significand = value.high;
  const bool half = (value.low >> 63) != 0;
  const bool rest = (value.low << 1) != 0 || sticky;
  if (half && (rest || (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {
      significand = uint64_t{1} << 63;
      ++exponent;
    }
  }
  return {significand, exponent + 64};
}

Extended MultiplyRounded(const Extended& a, const Extended& b) {
  if (a.significand == 0 || b.significand == 0) return {};
  return Round(Multiply(a.significand, b.significand), a.exponent + b.exponent, false);
}

Extended AddRounded(Extended a, Extended b) {
  if (a.significand == 0) return b;
  if (b.significand == 0) return a;
  if (a.exponent < b.exponent) std::swap(a, b);
  // a's significand at the top of a 128-bit window, b's shifted into place below it.
  const int distance = a.exponent - b.exponent;
  Wide shifted;
  bool sticky = false;
  if (distance == 0) {
    shifted = {b.significand, 0};
  } else if (distance < 64) {
    shifted = {b.significand >> distance, b.significand << (64 - distance)};
  } else if (distance == 64) {
    shifted = {0, b.significand};
  } else if (distance < 128) {
    const int down = distance - 64;
    shifted = {0, b.significand >> down};
    sticky = (b.significand & ((uint64_t{1} << down) - 1)) != 0;
  } else {
    sticky = true;
  }
  Wide sum{a.significand + shifted.high, shifted.low};
  int exponent = a.exponent - 64;
  if (sum.high < a.significand) {  // carried out of the window
    sticky = sticky || (sum.low & 1) != 0;
    sum = {(sum.high >> 1) | (uint64_t{1} << 63), (sum.low >> 1) | (sum.high << 63)};
    ++exponent;
  }
  return Round(sum, exponent, sticky);
}

double ToDouble(const Extended& value) {
  if (value.significand == 0) return 0.0;
  const int top = value.exponent + 63;
  const int lowestKept = top - 52 > -1074 ? top - 52 : -1074;  // the double's last bit here
  const int drop = lowestKept - value.exponent;                 // at least 11
  if (drop > 64) return 0.0;                                    // below half the smallest double
  uint64_t kept = drop == 64 ? 0 : value.significand >> drop;
  const uint64_t remainder = drop == 64 ? value.significand : value.significand & ((uint64_t{1} << drop) - 1);
  const uint64_t half = uint64_t{1} << (drop - 1);
  if (remainder > half || (remainder == half && (kept & 1) != 0)) ++kept;
  return std::ldexp(static_cast<double>(kept), lowestKept);  // infinity beyond the largest double
}

}  // namespace

double AccumulateProductSoftware(double sum, double a, double b) {
  return ToDouble(AddRounded(FromDouble(sum), MultiplyRounded(FromDouble(a), FromDouble(b))));
}

}  // namespace rlx::arithmetic
