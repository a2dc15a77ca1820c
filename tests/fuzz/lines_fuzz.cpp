// The --lines reader: a text stream of any bytes cut into lines within a
// bound, each line checked as a riff line, and then the whole of
// `toks-cli export --lines -`, whose files all land in a folder that does not
// exist, so nothing is written.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "cli/line_reader.h"
#include "fuzz_check.h"
#include "riffs/line_check.h"

namespace {

// What QuotedExcerpt gives is safe on any terminal: no control character,
// and short.
void CheckExcerpt(std::string_view text) {
    const std::string excerpt = riffs::QuotedExcerpt(text);
    FUZZ_CHECK(!riffs::HasControlCharacters(excerpt));
    FUZZ_CHECK(excerpt.size() <= riffs::kExcerptCharacters * 6 + 32);
}

void ReadLines(std::string_view input, std::size_t limit) {
    std::istringstream stream{std::string(input)};
    cli::LineReader reader(stream, limit, 1 << 20);
    std::uint64_t number = 0;
    std::uint64_t bytes = 0;
    for (cli::LineReader::Line line; reader.Next(line);) {
        FUZZ_CHECK(line.number == ++number);
        bytes += line.length;
        FUZZ_CHECK(bytes <= input.size());
        if (line.kind != cli::LineReader::Kind::Text) {
            FUZZ_CHECK(line.length > limit && line.text.empty());
            continue;
        }
        FUZZ_CHECK(line.text.size() == line.length && line.length <= limit);
        FUZZ_CHECK(line.text.find_first_of("\r\n") == std::string_view::npos);
        CheckExcerpt(line.text);
        // A line found good names a riff that may be exported.
        const std::string riffLine = std::string(line.text) + ' ';
        const std::string problem = riffs::RiffLineProblem(riffLine);
        if (problem.empty()) {
            FUZZ_CHECK(riffs::RiffNumberOf(riffLine) >= 1);
        } else {
            FUZZ_CHECK(!riffs::HasControlCharacters(problem));
        }
    }
    FUZZ_CHECK(!reader.Failed());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The real bound, and a small one that cuts many lines.
    ReadLines(input, 4096);
    ReadLines(input, 16);

    const char* const argv[] = {"toks-cli", "export", "--format",
                                "mid",      "--out",  "/nonexistent-toks-fuzz/take",
                                "--lines",  "-"};
    std::istringstream in{std::string(input)};
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        cli::RunCli(static_cast<int>(std::size(argv)), argv, in, out, err, [] { return 0u; });
    // Bad lines (2) or files that cannot be written (1); never a success,
    // and never a path printed as written.
    FUZZ_CHECK(status == cli::kExitUsage || status == cli::kExitWriteFailed);
    FUZZ_CHECK(out.str().empty());
    return 0;
}
