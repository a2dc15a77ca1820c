// One number for many files: a 64-bit FNV-1a digest of their bytes, each
// file's length first, so pinning the bytes of hundreds of generated riffs
// costs one line of a test.
#pragma once

#include <cstdint>
#include <span>

namespace toks_test {

class Digest {
public:
    void Add(std::span<const std::uint8_t> bytes) {
        AddWord(bytes.size());
        for (const std::uint8_t byte : bytes) {
            AddByte(byte);
        }
    }

    std::uint64_t Value() const { return value_; }

private:
    void AddWord(std::uint64_t word) {
        for (int shift = 0; shift < 64; shift += 8) {
            AddByte(static_cast<std::uint8_t>(word >> shift));
        }
    }
    void AddByte(std::uint8_t byte) {
        value_ ^= byte;
        value_ *= 0x100000001B3u;
    }

    std::uint64_t value_ = 0xCBF29CE484222325u;
};

}  // namespace toks_test
