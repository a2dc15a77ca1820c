#include "cli/line_spool.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <system_error>

namespace cli {
namespace {

// A line's fields before its text: written as they are in memory, since the
// file is read back by the same program, never kept.
struct Header {
    std::uint64_t number = 0;
    std::int32_t riffNumber = 0;
    std::uint32_t length = 0;
};

// The lines in `bytes` from the start, as many as are whole; how many bytes
// they took, or nothing more when `take` said stop.
struct Given {
    std::size_t bytes = 0;
    bool stopped = false;
};
Given GiveWhole(std::span<const std::byte> bytes,
                const std::function<bool(const LineSpool::Line&)>& take) {
    Given given;
    while (bytes.size() - given.bytes >= sizeof(Header)) {
        Header header;
        std::memcpy(&header, bytes.data() + given.bytes, sizeof(Header));
        const std::size_t whole = sizeof(Header) + header.length;
        if (bytes.size() - given.bytes < whole) {
            break;
        }
        const char* text =
            reinterpret_cast<const char*>(bytes.data() + given.bytes) + sizeof(Header);
        given.bytes += whole;
        if (!take({header.number, header.riffNumber, std::string_view(text, header.length)})) {
            given.stopped = true;
            break;
        }
    }
    return given;
}

}  // namespace

void LineSpool::Add(const Line& line) {
    const std::size_t whole = sizeof(Header) + line.text.size();
    if (!held_.empty() && held_.size() + whole > kHeldBytes) {
        Spill();
    }
    const Header header{line.number, line.riffNumber, static_cast<std::uint32_t>(line.text.size())};
    const std::size_t at = held_.size();
    held_.resize(at + whole);
    std::memcpy(held_.data() + at, &header, sizeof(Header));
    std::memcpy(held_.data() + at + sizeof(Header), line.text.data(), line.text.size());
    ++count_;
}

void LineSpool::Spill() {
    if (!file_) {
        file_ = std::make_unique<TemporaryFile>();
    }
    file_->Append(held_);
    held_.clear();
}

void LineSpool::ForEach(const std::function<bool(const Line&)>& take) const {
    if (file_) {
        // A piece holds many lines, and always one whole line (they are short).
        std::vector<std::byte> piece(std::size_t{1} << 16);
        for (std::uint64_t done = 0; done < file_->Size();) {
            const std::size_t got = file_->ReadAt(done, piece);
            const Given given = GiveWhole(std::span(piece).first(got), take);
            if (given.stopped) {
                return;
            }
            if (given.bytes == 0) {
                throw std::system_error(std::make_error_code(std::errc::io_error),
                                        "the temporary file of the riff lines is cut short");
            }
            done += given.bytes;
        }
    }
    GiveWhole(held_, take);
}

}  // namespace cli
