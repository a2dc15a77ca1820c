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
#include "riffs/tunings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto blanks = static_cast<std::size_t>(std::count(line.begin(), line.end(), ' '));

    const std::string name = riffs::RiffNameOf(std::string(line));
    const std::size_t colon = line.find(':');
    FUZZ_CHECK(name ==
               (colon == std::string_view::npos ? std::string_view() : line.substr(0, colon)));

    for (const riffs::Tuning& tuning : riffs::kTunings) {
        const std::vector<riffs::Beat> beats = riffs::ReadBeats(line, tuning);
        // A line of b blanks gives b - 1 beats.
        FUZZ_CHECK(beats.size() == (blanks > 0 ? blanks - 1 : 0));
        for (const riffs::Beat& beat : beats) {
            FUZZ_CHECK((beat.fret >= 0 && beat.fret < 12) || beat.fret == riffs::kUnknownNoteFret);
            FUZZ_CHECK(std::find(riffs::kDurationCodes.begin(), riffs::kDurationCodes.end(),
                                 beat.durationCode) != riffs::kDurationCodes.end() ||
                       beat.durationCode == riffs::kUnknownDurationCode);
        }
        const std::vector<riffs::TimedChord> chords = riffs::TimedChordsOf(beats, tuning);
        FUZZ_CHECK(chords.size() == beats.size());
        std::int64_t end = 0;
        for (std::size_t i = 0; i < chords.size(); ++i) {
            FUZZ_CHECK(chords[i].startTick == end);
            FUZZ_CHECK(chords[i].lengthTicks == riffs::TicksOfDuration(beats[i].durationCode));
            end += chords[i].lengthTicks;
            for (const int key : chords[i].keys) {
                FUZZ_CHECK(key >= 0 && key <= 127);
            }
        }
        FUZZ_CHECK(riffs::TicksOfChords(chords) == end);
    }
    return 0;
}
