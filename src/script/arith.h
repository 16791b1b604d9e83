// Script arithmetic: signed 32-bit, wrapping on overflow; division and
// remainder truncate toward zero as in C.
#pragma once

#include <cstdint>

namespace mrv {

struct Engine;

inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// b != 0. The one quotient that overflows, INT32_MIN / -1, wraps to INT32_MIN.
inline int32_t WrapDiv(int32_t a, int32_t b) { return b == -1 ? WrapSub(0, a) : a / b; }
// b != 0. The remainder has the sign of a; INT32_MIN mod -1 is 0.
inline int32_t WrapMod(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

// The error of a division (or, with `modulo`, a remainder) by zero.
[[noreturn]] void DivisionByZeroError(Engine& e, bool modulo);

}  // namespace mrv
