// Reading riff lines from a text stream of any size and any origin with
// bounded memory: a line is kept only up to a limit, a longer one is skipped
// to its end and only its length counted.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class LineReader {
public:
    enum class Kind {
        Text,     // the line is in `text`, without its line end
        TooLong,  // longer than the limit; only its length is known
        Endless,  // no line end within kGiveUpAfter bytes; reading stops here
    };
    struct Line {
        std::uint64_t number = 0;  // from 1, blank lines included
        Kind kind = Kind::Text;
        std::string_view text;     // valid until the next call of Next
        std::uint64_t length = 0;  // in bytes, without the line end
    };

    // A line with no end after this many bytes is not a list of riffs: the
    // rest of the input is not read (/dev/zero would never end).
    static constexpr std::uint64_t kGiveUpAfter = std::uint64_t{1} << 30;

    // Lines end with LF, CR LF or a CR alone; a UTF-8 byte-order mark at the
    // very start is dropped. Lines longer than `limit` bytes are not kept.
    LineReader(std::istream& in, std::size_t limit, std::uint64_t giveUpAfter = kGiveUpAfter);

    // The next line, or false at the end of the input (see Failed).
    bool Next(Line& line);

    // Whether reading stopped on an error of the stream rather than its end.
    bool Failed() const { return in_.bad(); }

private:
    bool Fill();
    bool MoreInput();

    std::istream& in_;
    std::size_t limit_;
    std::uint64_t giveUpAfter_;
    std::vector<char> chunk_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool atStart_ = true;
    bool afterCr_ = false;  // a LF right after a CR ends no further line
    bool stopped_ = false;
    std::uint64_t number_ = 0;
    std::string text_;
};

}  // namespace cli
