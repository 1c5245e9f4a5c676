// Digit masks: bit d stands for digit d, so a set of digits 1..25 fits one 32-bit word.
#pragma once

#include <cstdint>

namespace numquill {

// Mask with bit d set for every digit d in 1..n.
constexpr std::uint32_t FullMask(int n) {
  return ((std::uint32_t{1} << n) - 1) << 1;
}
constexpr std::uint32_t DigitBit(int d) {
  return std::uint32_t{1} << d;
}

// Digits in a mask. Written out because the baseline x86-64 target has no popcount instruction,
// and std::popcount then costs a library call in the searches' hottest loops.
constexpr int CountDigits(std::uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0Fu;
  return static_cast<int>((x * 0x01010101u) >> 24);
}

// Exactly two digits in a mask: a bivalue cell, a house with two places.
constexpr bool TwoDigits(std::uint32_t m) {
  const std::uint32_t rest = m & (m - 1);
  return rest != 0 && (rest & (rest - 1)) == 0;
}

}  // namespace numquill
