/*
 * Splits a stream into lines while pulling it through one fixed-size chunk. Next first asks
 * MoreInput whether another line begins, then gathers the line across as many chunks as it spans,
 * and Fill loads a new chunk once pos_ has reached end_. All of them share that window into the
 * chunk, and stopped_ ends reading for good.
 */
#include "cli/line_reader.h"

#include <algorithm>

namespace cli {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

LineReader::LineReader(std::istream& in, std::size_t limit, std::uint64_t giveUpAfter)
    : in_(in), limit_(limit), giveUpAfter_(giveUpAfter), chunk_(kChunkSize) {}

bool LineReader::Fill() {
    if (stopped_ || !in_.good()) {
        return false;
    }
    in_.read(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
    pos_ = 0;
    end_ = static_cast<std::size_t>(in_.gcount());
    if (atStart_ && end_ > 0) {
        atStart_ = false;
        // read() returns short only at the end of the input or on an error, so a mark is not split
        // between two chunks.
        if (std::string_view(chunk_.data(), end_).starts_with(kByteOrderMark)) {
            pos_ = kByteOrderMark.size();
        }
    }
    return pos_ < end_;
}

// Whether a byte is waiting, once the LF of a CR LF pair is passed.
bool LineReader::MoreInput() {
    for (;;) {
        if (pos_ == end_ && !Fill()) {
            return false;
        }
        // The LF is looked for on the next call, because it may be the first byte of a chunk not
        // yet read.
        if (afterCr_) {
            afterCr_ = false;
            if (chunk_[pos_] == '\n') {
                ++pos_;
                continue;
            }
        }
        return true;
    }
}

bool LineReader::Next(Line& line) {
    if (!MoreInput()) {
        return false;
    }
    text_.clear();
    std::uint64_t length = 0;
    for (;;) {
        if (pos_ == end_ && !Fill()) {
            break;  // the last line has no line end
        }
        const char* const begin = chunk_.data() + pos_;
        const char* const chunkEnd = chunk_.data() + end_;
        const char* const stop =
            std::find_if(begin, chunkEnd, [](char c) { return c == '\n' || c == '\r'; });
        const std::size_t count = static_cast<std::size_t>(stop - begin);
        // Bytes past the limit still add to length, but text_ stops growing at limit_ + 1.
        if (text_.size() < limit_ + 1) {
            text_.append(begin, std::min(count, limit_ + 1 - text_.size()));
        }
        length += count;
        pos_ += count;
        if (pos_ < end_) {
            afterCr_ = chunk_[pos_] == '\r';
            ++pos_;
            break;
        }
        // Reached only when the chunk ran out without a line end.
        if (length > giveUpAfter_) {
            stopped_ = true;
            break;
        }
    }
    line.number = ++number_;
    line.length = length;
    line.kind = stopped_ ? Kind::Endless : length > limit_ ? Kind::TooLong : Kind::Text;
    line.text = line.kind == Kind::Text ? std::string_view(text_) : std::string_view();
    return true;
}

}  // namespace cli
