#pragma once
// The weights of antialiased lines: GAMMA_TABLE[i] = Round(255 * (i / 255)^0.7), halves to even.
// The exponent below 1 lifts the faint side of each pixel pair, so a line keeps an even
// brightness across its steps. Built at compile time.
#include <array>
#include <cstdint>

namespace GammaTableDetail {

constexpr double kLn2 = 0.69314718055994530942;

// Natural logarithm of x > 0: x = m * 2^k with m near 1, then the series of atanh.
constexpr double Ln(double x) {
  int k = 0;
  while (x < 0.70710678118654752) x *= 2, --k;
  while (x > 1.41421356237309505) x /= 2, ++k;
  const double z = (x - 1) / (x + 1), z2 = z * z;
  double term = z, sum = 0;
  for (int n = 1; n < 61; n += 2) sum += term / n, term *= z2;
  return 2 * sum + k * kLn2;
}

// e^y: y = k ln 2 + r with |r| <= ln 2 / 2, then the Taylor series of e^r.
constexpr double Exp(double y) {
  const int k = int(y / kLn2 + (y < 0 ? -0.5 : 0.5));
  const double r = y - k * kLn2;
  double term = 1, sum = 1;
  for (int n = 1; n < 30; ++n) term *= r / n, sum += term;
  for (int i = 0; i < k; ++i) sum *= 2;
  for (int i = 0; i > k; --i) sum /= 2;
  return sum;
}

// Nearest integer, halves to even, for v >= 0.
constexpr int RoundHalfEven(double v) {
  const int whole = int(v);
  const double frac = v - whole;
  if (frac > 0.5) return whole + 1;
  if (frac < 0.5) return whole;
  return whole % 2 == 0 ? whole : whole + 1;
}

constexpr std::array<uint8_t, 256> Build() {
  std::array<uint8_t, 256> table{};
  for (int i = 1; i < 256; ++i) table[i] = uint8_t(RoundHalfEven(255 * Exp(0.7 * Ln(i / 255.0))));
  return table;
}

}  // namespace GammaTableDetail

inline constexpr std::array<uint8_t, 256> GAMMA_TABLE = GammaTableDetail::Build();
