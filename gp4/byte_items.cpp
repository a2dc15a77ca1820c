/*
 * Turns one decimal text into a byte, keeping the low 8 bits.
 */
#include "gp4/byte_items.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace gp4 {

std::uint8_t ByteOfItem(std::string_view item) {
    std::int64_t value = 0;
    const char* const end = item.data() + item.size();
    const auto [stop, error] = std::from_chars(item.data(), end, value);
    // Parsing "12x" stops at the x without an error, so only the stop check rejects it.
    if (item.empty() || error != std::errc() || stop != end) {
        throw std::invalid_argument("not a byte value: \"" + std::string(item) + "\"");
    }
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) & 0xFFu);
}

}  // namespace gp4
