// A file without a name for data too large to hold in memory, in the
// system's temporary folder. It goes when it is closed, and with the
// program however the program ends where the system allows (on Linux it
// never has a name; elsewhere it is removed as it is closed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace cli {

class TemporaryFile {
public:
    // Throws std::system_error, naming the folder, when no file can be made.
    TemporaryFile();
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Adds the bytes at the end; throws std::system_error when they cannot
    // all be written (a full disk).
    void Append(std::span<const std::byte> bytes);
    // Reads bytes from `offset` into the buffer, as many as there are up to
    // its size; throws std::system_error on a read error.
    std::size_t ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const;

    std::uint64_t Size() const { return size_; }

private:
    std::intptr_t handle_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace cli
