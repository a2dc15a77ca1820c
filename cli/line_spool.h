// The checked riff lines of a --lines list, kept in the order they were read
// until they are exported: the first in memory, the rest in a temporary
// file, so memory stays bounded however long the list is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "cli/temporary_file.h"

namespace cli {

class LineSpool {
public:
    struct Line {
        std::uint64_t number = 0;  // in the input, from 1
        std::int32_t riffNumber = 0;
        std::string_view text;  // valid while `take` runs
    };

    // Bytes of lines held in memory before they go to the temporary file.
    static constexpr std::size_t kHeldBytes = std::size_t{3} << 19;  // 1.5 MiB

    // Keeps a line after the others; throws std::system_error when the
    // temporary file cannot be made or written (a full disk).
    void Add(const Line& line);

    std::uint64_t Count() const { return count_; }

    // Gives each line in order until `take` returns false; throws
    // std::system_error when the temporary file cannot be read.
    void ForEach(const std::function<bool(const Line&)>& take) const;

private:
    void Spill();

    // Each line as its number, its riff number, the length of its text and
    // the text, in memory as in the file.
    std::vector<std::byte> held_;
    std::unique_ptr<TemporaryFile> file_;  // made when the first lines spill
    std::uint64_t count_ = 0;
};

}  // namespace cli
