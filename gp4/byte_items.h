// Byte items: integers kept as decimal texts, written as their low 8 bits, so
// that "-40" and "216" give the same byte.
#pragma once

#include <cstdint>
#include <string_view>

namespace gp4 {

// The low 8 bits of the two's-complement value of a decimal integer text
// with an optional leading minus sign. Throws std::invalid_argument for any
// other text.
std::uint8_t ByteOfItem(std::string_view item);

}  // namespace gp4
