/*
 * Implements the temporary file on Win32 handles. The constructor creates a freshly named file
 * that the system deletes on close, and Append and ReadAt loop over it in pieces, giving each call
 * its own offset through at(). The handle is kept as an integer, which handleOf turns back for
 * each call. NOMINMAX keeps the min macro of windows.h from breaking std::min.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <random>
#include <string>
#include <system_error>

#include "cli/temporary_file.h"

namespace cli {
namespace {

HANDLE handleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

// Windows takes the 64-bit offset as two halves: 5 GiB (0x140000000) becomes Offset 0x40000000 and
// OffsetHigh 1. The handle is not opened for overlapped use, so the calls still wait until they
// are done.
OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
}

// Large pieces are written and read a gigabyte at a time.
constexpr std::size_t kLargestPiece = std::size_t{1} << 30;

}  // namespace

// Removed by the system as it is closed, by the program or at its end.
TemporaryFile::TemporaryFile() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    std::random_device random;
    for (int tries = 0; tries < 16; ++tries) {
        const std::filesystem::path name = folder / (L"toks-cli-" + std::to_wstring(random()) +
                                                     std::to_wstring(random()) + L".tmp");
        // Sharing mode 0 keeps others from opening the file meanwhile, and CREATE_NEW fails rather
        // than reuse an existing one. FILE_ATTRIBUTE_TEMPORARY asks the system to keep the data in
        // its cache where it can.
        const HANDLE handle =
            ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<std::intptr_t>(handle);
            return;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    // The folder is put into the message as UTF-8, copied byte by byte because u8string holds
    // char8_t.
    const std::u8string shown = folder.u8string();
    fail("could not make a temporary file in " + std::string(shown.begin(), shown.end()));
}

TemporaryFile::~TemporaryFile() {
    ::CloseHandle(handleOf(handle_));
}

void TemporaryFile::Append(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        OVERLAPPED place = at(size_);
        DWORD written = 0;
        // The limit is applied before the cast: a DWORD has 32 bits, so a size of exactly 4 GiB
        // would otherwise become 0.
        const auto piece = static_cast<DWORD>(std::min(bytes.size(), kLargestPiece));
        if (!::WriteFile(handleOf(handle_), bytes.data(), piece, &written, &place) ||
            written == 0) {
            fail("could not write the temporary file");
        }
        size_ += written;
        bytes = bytes.subspan(written);
    }
}

std::size_t TemporaryFile::ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const {
    std::size_t got = 0;
    while (got < buffer.size()) {
        OVERLAPPED place = at(offset + got);
        DWORD read = 0;
        const auto piece = static_cast<DWORD>(std::min(buffer.size() - got, kLargestPiece));
        if (!::ReadFile(handleOf(handle_), buffer.data() + got, piece, &read, &place)) {
            // Given an offset at or past the end, ReadFile fails with this error instead of
            // reading 0 bytes, so it ends the loop as a normal end of file.
            if (::GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            fail("could not read the temporary file");
        }
        if (read == 0) {
            break;
        }
        // A read may bring less than asked; the next one starts at offset + got and fills the
        // buffer from there.
        got += read;
    }
    return got;
}

}  // namespace cli
