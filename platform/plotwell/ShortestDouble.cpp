#include "ShortestDouble.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

// The digits come from the interval of reals that read back to the value:
// its bounds and the value, scaled by a power of ten to a few digits more
// than the result has, each found from one 128-bit approximation of that
// power (rounded to odd, which keeps enough to compare exactly), then the
// shortest decimal inside, one digit fewer than the scaled value has if one
// lies there, else the nearest of the two around it.
namespace {

using uint128 = unsigned __int128;

// value = digits * 10^exponent.
struct TShortestDecimal {
  uint64_t digits;
  int exponent;
};

constexpr int kFractionBits = 52;
constexpr int kBias = 1023 + kFractionBits;  // value = c * 2^(biased - kBias)

// floor(log10(2^e)), floor(log10(3/4 * 2^e)), floor(log2(10^e)) for the
// exponents of a double.
constexpr int FloorLog10Pow2(int e) { return (e * 1262611) >> 22; }
constexpr int FloorLog10ThreeQuartersPow2(int e) { return (e * 1262611 - 524031) >> 22; }
constexpr int FloorLog2Pow10(int e) { return (e * 1741647) >> 19; }

// The powers 10^n the scaling takes, n from kMinPower to kMaxPower, each as
// g = floor(10^n * 2^(127 - floor(log2(10^n)))) + 1: the 128 bits below
// the top of 10^n, one more than they are (never below the power).
constexpr int kMinPower = -292, kMaxPower = 324;
struct TPower {
  uint64_t hi, lo;
};

// Unsigned integers of a few hundred digits, enough for the table.
struct TBig {
  static constexpr int kLimbs = 40;  // 32 bits each: above 2^(127 + 1077)
  uint32_t limb[kLimbs] = {};        // least significant first
  int size = 0;                      // limbs in use

  constexpr int Bits() const { return size ? 32 * (size - 1) + std::bit_width(limb[size - 1]) : 0; }
  constexpr void Multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      const uint64_t product = uint64_t{limb[i]} * factor + carry;
      limb[i] = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry) limb[size++] = static_cast<uint32_t>(carry);
  }
  constexpr void Divide(uint32_t divisor) {  // floor
    uint64_t rest = 0;
    for (int i = size - 1; i >= 0; --i) {
      const uint64_t part = (rest << 32) | limb[i];
      limb[i] = static_cast<uint32_t>(part / divisor);
      rest = part % divisor;
    }
    while (size && !limb[size - 1]) --size;
  }
  // floor(this / 2^shift), as at most 128 bits.
  constexpr uint128 Below(int shift) const {
    uint128 out = 0;
    for (int bit = 127; bit >= 0; --bit) {
      const int at = bit + shift;
      if (at >= 0 && at < 32 * size && (limb[at / 32] >> (at % 32) & 1)) out |= uint128{1} << bit;
    }
    return out;
  }
};

constexpr TPower Power(uint128 g) { return {static_cast<uint64_t>(g >> 64), static_cast<uint64_t>(g)}; }

constexpr std::array<TPower, kMaxPower - kMinPower + 1> MakePowers() {
  std::array<TPower, kMaxPower - kMinPower + 1> table{};
  std::array<int, -kMinPower + 1> bits{};  // of 10^m
  TBig power;
  power.limb[0] = 1;
  power.size = 1;
  for (int n = 0; n <= kMaxPower; ++n) {
    const int top = power.Bits() - 1;  // floor(log2(10^n))
    if (n <= -kMinPower) bits[n] = power.Bits();
    // Exact below 2^128; else the bits below the top 128 are dropped.
    table[n - kMinPower] = Power((top <= 127 ? power.Below(0) << (127 - top) : power.Below(top - 127)) + 1);
    power.Multiply(10);
  }
  for (int m = 1; m <= -kMinPower; ++m) {
    // floor(log2(10^-m)) = -bits(10^m), 10^m not being a power of two:
    // g = floor(2^(127 + bits) / 10^m) + 1, dividing by ten a few digits at a time.
    TBig scaled;
    const int shift = 127 + bits[m];
    scaled.size = shift / 32 + 1;
    scaled.limb[shift / 32] = uint32_t{1} << (shift % 32);
    int left = m;
    for (; left >= 9; left -= 9) scaled.Divide(1000000000);
    uint32_t rest = 1;
    for (; left; --left) rest *= 10;
    scaled.Divide(rest);
    table[-m - kMinPower] = Power(scaled.Below(0) + 1);
  }
  return table;
}

constexpr std::array<TPower, kMaxPower - kMinPower + 1> kPowers = MakePowers();

// floor(g * cp / 2^128), its lowest bit set where the rest is not zero.
inline uint64_t RoundToOdd(TPower g, uint64_t cp) {
  const uint128 x = uint128{cp} * g.lo;
  const uint128 y = uint128{cp} * g.hi + static_cast<uint64_t>(x >> 64);
  const uint64_t y0 = static_cast<uint64_t>(y), y1 = static_cast<uint64_t>(y >> 64);
  return y1 | (y0 > 1);
}

inline TShortestDecimal Shortest(uint64_t fraction, int biased) {
  uint64_t c;
  int q;
  if (biased) {
    c = fraction | uint64_t{1} << kFractionBits;
    q = biased - kBias;
    // A whole number below 2^53: its own digits.
    if (q <= 0 && q > -kFractionBits - 1 && !(c & ((uint64_t{1} << -q) - 1))) return {c >> -q, 0};
  } else {
    c = fraction;
    q = 1 - kBias;
  }
  const bool even = !(c & 1);
  // At a power of two the next double below is half as far as the one above.
  const bool closer = !fraction && biased > 1;
  const uint64_t cbl = 4 * c - 2 + closer, cb = 4 * c, cbr = 4 * c + 2;
  const int k = closer ? FloorLog10ThreeQuartersPow2(q) : FloorLog10Pow2(q);
  const int h = q + FloorLog2Pow10(-k) + 1;
  const TPower g = kPowers[static_cast<size_t>(-k - kMinPower)];
  const uint64_t vbl = RoundToOdd(g, cbl << h), vb = RoundToOdd(g, cb << h), vbr = RoundToOdd(g, cbr << h);
  // The bounds belong to the interval when the value's last bit is even.
  const uint64_t lower = vbl + !even, upper = vbr - !even;
  const uint64_t s = vb / 4;
  if (s >= 10) {
    // One digit fewer: at most one of the two around lies inside.
    const uint64_t sp = s / 10;
    const bool upInside = lower <= 40 * sp, wpInside = 40 * sp + 40 <= upper;
    if (upInside != wpInside) return {sp + wpInside, k + 1};
  }
  const bool uInside = lower <= 4 * s, wInside = 4 * s + 4 <= upper;
  if (uInside != wInside) return {s + wInside, k};
  const uint64_t mid = 4 * s + 2;
  const bool up = vb > mid || (vb == mid && (s & 1));
  return {s + up, k};
}

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline void PutPair(char* at, uint32_t pair) { std::memcpy(at, kPairs + 2 * pair, 2); }

// Eight digits of x < 10^8, zeros first where it is shorter, all at once in
// the lanes of one word: halves of four digits, then pairs, then digits
// (x / 100 as x * 10486 >> 20 below 10^4, x / 10 as x * 103 >> 10 below
// 100), the first digit in the lowest byte.
inline void PutEight(char* at, uint32_t x) {
  uint64_t v = (x / 10000) | uint64_t{x % 10000} << 32;
  const uint64_t hundreds = (v * 10486 >> 20) & 0x0000007f0000007f;
  v = hundreds | (v - hundreds * 100) << 16;
  const uint64_t tens = (v * 103 >> 10) & 0x000f000f000f000f;
  v = tens | (v - tens * 10) << 8;
  v += 0x3030303030303030;
  std::memcpy(at, &v, 8);
}

// The digits of v, ending just before `end`.
inline void PutDigits(char* end, uint64_t v) {
  while (v >= 100000000) {
    end -= 8;
    PutEight(end, static_cast<uint32_t>(v % 100000000));
    v /= 100000000;
  }
  auto x = static_cast<uint32_t>(v);
  while (x >= 100) {
    end -= 2;
    PutPair(end, x % 100);
    x /= 100;
  }
  if (x >= 10) PutPair(end - 2, x);
  else end[-1] = static_cast<char>('0' + x);
}

constexpr std::array<uint64_t, 20> MakeTens() {
  std::array<uint64_t, 20> tens{};
  tens[0] = 1;
  for (size_t i = 1; i < tens.size(); ++i) tens[i] = tens[i - 1] * 10;
  return tens;
}
constexpr std::array<uint64_t, 20> kTens = MakeTens();

// Digits of v > 0: from its bits (log10(2) ~ 1233 / 4096), one more where
// it reaches the next power of ten.
inline int DigitCount(uint64_t v) {
  const int guess = (std::bit_width(v) * 1233) >> 12;
  return guess + (v >= kTens[static_cast<size_t>(guess)]);
}

// The fewest digits (no trailing zeros) nearest to the value, for a finite
// value > 0 given by its fields.
inline TShortestDecimal ShortestDecimal(uint64_t fraction, int biased) {
  TShortestDecimal out = Shortest(fraction, biased);
  while (out.digits % 10 == 0) {
    out.digits /= 10;
    ++out.exponent;
  }
  return out;
}

}  // namespace

char* PutShortestDouble(char* at, double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const uint64_t fraction = bits & ((uint64_t{1} << kFractionBits) - 1);
  const int biased = static_cast<int>(bits >> kFractionBits & 0x7ff);
  if (biased == 0x7ff) return std::to_chars(at, at + kShortestDoubleBytes, value).ptr;  // inf, nan
  if (bits >> 63) *at++ = '-';
  if (!fraction && !biased) {
    *at = '0';
    return at + 1;
  }
  const TShortestDecimal decimal = ShortestDecimal(fraction, biased);
  const int n = DigitCount(decimal.digits);
  const int e = decimal.exponent;   // of the last digit
  const int scientific = e + n - 1;  // of the first
  const int exponentDigits = scientific >= 100 || scientific <= -100 ? 3 : 2;
  const int scientificLength = n + (n > 1) + 2 + exponentDigits;
  const int fixedLength = e >= 0 ? n + e : -e < n ? n + 1 : 2 - e;
  if (fixedLength <= scientificLength) {
    if (e >= 0) {
      // Above 2^53 the fixed text is the value's whole digits, not these.
      if (e > 0 && std::fabs(value) >= 0x1p53)
        return std::to_chars(at - (bits >> 63), at + kShortestDoubleBytes, value).ptr;
      PutDigits(at + n, decimal.digits);
      std::memset(at + n, '0', static_cast<size_t>(e));
      return at + n + e;
    }
    if (-e < n) {
      // The point inside the digits: written with the digits after it,
      // then the digits before it moved up a place.
      const int whole = n + e;
      PutDigits(at + n + 1, decimal.digits);
      std::memmove(at, at + 1, static_cast<size_t>(whole));
      at[whole] = '.';
      return at + n + 1;
    }
    at[0] = '0';
    at[1] = '.';
    // At most three zeros (fixed is the longer past them): eight written at
    // once, the digits over the rest, all within the room of the longest text.
    std::memcpy(at + 2, "00000000", 8);
    PutDigits(at + 2 - e, decimal.digits);
    return at + 2 - e;
  }
  // d.ddde+XX: the digits written from the second place, the first moved
  // down before the point.
  PutDigits(at + n + 1, decimal.digits);
  at[0] = at[1];
  char* end = at + n + 1;
  if (n > 1) at[1] = '.';
  else end = at + 1;
  *end++ = 'e';
  int x = scientific;
  *end++ = x < 0 ? '-' : '+';
  if (x < 0) x = -x;
  if (x >= 100) {
    *end++ = static_cast<char>('0' + x / 100);
    x %= 100;
  }
  std::memcpy(end, kPairs + 2 * x, 2);
  return end + 2;
}
