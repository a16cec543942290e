// The condition bits of the extended-arithmetic unit, in the layout of the
// x87 status word (and of the mask bits of its control word). Shared by both
// backends, so a status read from either means the same.
#pragma once

namespace roots::fp {
inline constexpr unsigned kInvalid = 0x01;
inline constexpr unsigned kDenormal = 0x02;
inline constexpr unsigned kZeroDivide = 0x04;
inline constexpr unsigned kOverflow = 0x08;
inline constexpr unsigned kUnderflow = 0x10;
inline constexpr unsigned kInexact = 0x20;
inline constexpr unsigned kAllConditions = 0x3F;
}  // namespace roots::fp
