// The one reading of a riff line into beats and timed chords, fed any text
// in every tuning: every format and the sound start from it. A new kind of
// token needs nothing here but its text in riff.dict and a line with it in
// corpus/riff_line; a new rule of the reading gets its check below.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "riffs/beats.h"
#include "riffs/notation.h"
#include "riffs/tokens.h"
#include "riffs/tunings.h"

namespace {

// A length some token gives: one of the vocabulary's, or the sixteenth an
// odd token is read as.
bool IsALength(std::int64_t ticks) {
    return riffs::LengthText(ticks).has_value();
}

// The tokens of a line as the reading takes them: the texts between two
// blanks from the first blank on.
std::vector<std::string_view> TokensOf(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t from = line.find(' ');
    while (from != std::string_view::npos) {
        const std::size_t next = line.find(' ', from + 1);
        if (next == std::string_view::npos) {
            break;
        }
        tokens.push_back(line.substr(from + 1, next - from - 1));
        from = next;
    }
    return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto blanks = static_cast<std::size_t>(std::count(line.begin(), line.end(), ' '));

    const std::string name = riffs::RiffNameOf(std::string(line));
    const std::size_t colon = line.find(':');
    FUZZ_CHECK(name ==
               (colon == std::string_view::npos ? std::string_view() : line.substr(0, colon)));

    // A token that reads is written back as it was.
    const std::vector<std::string_view> tokens = TokensOf(line);
    FUZZ_CHECK(tokens.size() == (blanks > 0 ? blanks - 1 : 0));
    for (const std::string_view token : tokens) {
        const riffs::TokenReading reading = riffs::ReadToken(token);
        FUZZ_CHECK(reading.token.has_value() != reading.problem.has_value());
        if (reading.token) {
            FUZZ_CHECK(riffs::TokenText(*reading.token) == token);
        }
    }

    for (const riffs::Tuning& tuning : riffs::kTunings) {
        const riffs::RiffBeats riff = riffs::ReadRiff(line, tuning);
        const std::vector<riffs::Beat>& beats = riff.beats;
        // A classic line of b blanks gives b - 1 beats, none of them marked.
        if (!riff.inBars) {
            FUZZ_CHECK(beats.size() == tokens.size());
        }
        std::int64_t total = 0;
        std::size_t struck = 0;
        for (const riffs::Beat& beat : beats) {
            FUZZ_CHECK((beat.fret >= 0 && beat.fret < 12) || beat.fret == riffs::kUnknownNoteFret);
            FUZZ_CHECK(IsALength(beat.ticks));
            FUZZ_CHECK(riff.inBars || (!beat.rest && !beat.accent && !beat.palmMute));
            FUZZ_CHECK(!beat.rest || (!beat.accent && !beat.palmMute));
            total += beat.ticks;
            struck += beat.rest ? 0 : 1;
        }
        FUZZ_CHECK(riffs::TicksOfBeats(beats) == total);
        const std::vector<riffs::TimedChord> chords = riffs::TimedChordsOf(beats, tuning);
        FUZZ_CHECK(chords.size() == struck);
        std::int64_t at = 0;
        std::size_t chord = 0;
        for (const riffs::Beat& beat : beats) {
            if (!beat.rest) {
                const riffs::TimedChord& timed = chords[chord++];
                FUZZ_CHECK(timed.startTick == at);
                FUZZ_CHECK(timed.lengthTicks == beat.ticks);
                FUZZ_CHECK(timed.accent == beat.accent && timed.palmMute == beat.palmMute);
                for (const int key : timed.keys) {
                    FUZZ_CHECK(key >= 0 && key <= 127);
                }
            }
            at += beat.ticks;
        }
        FUZZ_CHECK(riffs::TicksOfChords(chords) <= total);
    }
    return 0;
}
