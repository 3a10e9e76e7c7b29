// Little-endian packing of the binary record fields (internal to the library).
#pragma once
#include <cstdint>
#include <cstring>

namespace Nodera::le {

// Shifting takes the bytes by value, so the layout is the same on any host and p needs no
// alignment: 0x1234 is stored as 34 12.
inline void pon_u16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
// The unsigned cast keeps the two's complement bits: -2 is stored as FE FF.
inline void pon_i16(unsigned char* p, std::int16_t v) { pon_u16(p, static_cast<std::uint16_t>(v)); }
inline void pon_u32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void pon_i32(unsigned char* p, std::int32_t v) { pon_u32(p, static_cast<std::uint32_t>(v)); }
inline void pon_f64(unsigned char* p, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(bits >> (8 * i));
}

inline std::int32_t lee_i32(const unsigned char* p) {
  std::uint32_t v = 0;
  // Widened to unsigned before the shift, since a top byte of 0x80 or more shifted as int would
  // reach the sign bit.
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}
inline double lee_f64(const unsigned char* p) {
  std::uint64_t bits = 0;
  // The shift reaches 56, so each byte must be 64 bits wide first.
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

}  // namespace Nodera::le
