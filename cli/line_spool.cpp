#include "cli/line_spool.h"

#include <cstddef>
#include <span>
#include <system_error>
#include <type_traits>

namespace cli {

// The lines are written as they are in memory: the file is read back by the
// same program, never kept.
static_assert(std::is_trivially_copyable_v<LineSpool::Line>);

void LineSpool::Add(const Line& line) {
    if (held_.size() == kHeldLines) {
        Spill();
    }
    held_.push_back(line);
}

void LineSpool::Spill() {
    if (!file_) {
        file_ = std::make_unique<TemporaryFile>();
    }
    file_->Append(std::as_bytes(std::span(held_)));
    spilled_ += held_.size();
    held_.clear();
}

void LineSpool::ForEach(const std::function<bool(const Line&)>& take) const {
    if (file_) {
        std::vector<Line> piece(4096);
        for (std::uint64_t done = 0; done < spilled_;) {
            const std::size_t got =
                file_->ReadAt(done * sizeof(Line), std::as_writable_bytes(std::span(piece)));
            const std::size_t lines = got / sizeof(Line);
            if (lines == 0) {
                throw std::system_error(std::make_error_code(std::errc::io_error),
                                        "the temporary file of the riff lines is cut short");
            }
            for (std::size_t i = 0; i < lines && done + i < spilled_; ++i) {
                if (!take(piece[i])) {
                    return;
                }
            }
            done += lines;
        }
    }
    for (const Line& line : held_) {
        if (!take(line)) {
            return;
        }
    }
}

}  // namespace cli
