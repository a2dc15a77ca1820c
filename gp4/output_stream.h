// A little-endian byte sink with the string forms of the Guitar Pro formats.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace gp4 {

class OutputStream {
public:
    void writeByte(std::uint8_t value) { bytes_.push_back(value); }
    void writeSignedByte(std::int8_t value) { bytes_.push_back(static_cast<std::uint8_t>(value)); }
    void writeBool(bool value) { writeByte(value ? 1 : 0); }

    void writeInt32(std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            writeByte(static_cast<std::uint8_t>(bits >> shift));
        }
    }

    void writeBytes(std::span<const std::uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }

    // One length byte, then a field of fieldWidth bytes: the text, then the
    // filler bytes, then zeros up to the width.
    void writeByteSizeString(std::string_view text, std::size_t fieldWidth,
                             std::span<const std::uint8_t> filler = {}) {
        writeByte(static_cast<std::uint8_t>(text.size()));
        const std::size_t fieldStart = bytes_.size();
        writeText(text);
        for (std::size_t i = 0; i < filler.size() && bytes_.size() - fieldStart < fieldWidth; ++i) {
            writeByte(filler[i]);
        }
        while (bytes_.size() - fieldStart < fieldWidth) {
            writeByte(0);
        }
    }

    // An int32 holding the length plus one, a length byte, the text.
    void writeIntByteSizeString(std::string_view text) {
        writeInt32(static_cast<std::int32_t>(text.size()) + 1);
        writeByte(static_cast<std::uint8_t>(text.size()));
        writeText(text);
    }

    // An int32 holding the length, the text.
    void writeIntSizeString(std::string_view text) {
        writeInt32(static_cast<std::int32_t>(text.size()));
        writeText(text);
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> takeBytes() { return std::move(bytes_); }

private:
    void writeText(std::string_view text) {
        for (const char c : text) {
            writeByte(static_cast<std::uint8_t>(c));
        }
    }

    std::vector<std::uint8_t> bytes_;
};

}  // namespace gp4
