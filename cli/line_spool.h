// The checked riff lines of a --lines list, kept in the order they were read
// until they are exported: the first in memory, the rest in a temporary
// file, so memory stays bounded however long the list is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "cli/riff_line_check.h"
#include "cli/temporary_file.h"

namespace cli {

class LineSpool {
public:
    struct Line {
        std::uint64_t number = 0;  // in the input, from 1
        CompactRiffLine riff;
    };

    // Lines held in memory before they go to the temporary file.
    static constexpr std::size_t kHeldLines = 64 * 1024;

    // Keeps a line after the others; throws std::system_error when the
    // temporary file cannot be made or written (a full disk).
    void Add(const Line& line);

    std::uint64_t Count() const { return spilled_ + held_.size(); }

    // Gives each line in order until `take` returns false; throws
    // std::system_error when the temporary file cannot be read.
    void ForEach(const std::function<bool(const Line&)>& take) const;

private:
    void Spill();

    std::vector<Line> held_;
    std::unique_ptr<TemporaryFile> file_;  // made when the first lines spill
    std::uint64_t spilled_ = 0;
};

}  // namespace cli
