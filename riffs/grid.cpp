/*
 * Writes chords on a sixteenth grid as riff text, filling the gaps with rests.
 * GridNotesTextOfLength goes bar by bar, with a cursor over the chords and the end of the last
 * one, while AddRests fills each silence and TokenLine gathers the tokens and folds repeats.
 * Chords must come sorted by start and apart, because the cursor never goes back. Text is made
 * only after every chord has been placed, so a bad chord throws and yields no partial line.
 */
#include "riffs/grid.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <vector>

#include "riffs/tokens.h"

namespace riffs {
namespace {

// The lengths a token writes, in sixteenths, longest first.
constexpr int kWrittenLengths[] = {16, 12, 8, 6, 4, 3, 2, 1};

// A chord of 5 sixteenths fits no single token and is refused by the caller, while a silence of 5
// from a bar's start is split into rests of 4 and 1.
bool IsWritten(int sixteenths) {
    for (const int length : kWrittenLengths) {
        if (length == sixteenths) {
            return true;
        }
    }
    return false;
}

// Collects tokens, folding a token equal to the one before it into its count.
class TokenLine {
public:
    // Expects a token with count 1, since folding adds one whatever the count passed in. Once a
    // token holds kMostRepeats, the next equal one starts a new token.
    void Add(const RiffToken& token) {
        if (!tokens_.empty() && SameBut(tokens_.back(), token) &&
            tokens_.back().count < kMostRepeats) {
            ++tokens_.back().count;
            return;
        }
        tokens_.push_back(token);
    }

    void AddBarLine() { tokens_.push_back({RiffToken::Kind::BarLine, 0, 0, false, false, 1}); }

    std::string Text() const {
        std::string text;
        for (const RiffToken& token : tokens_) {
            text += TokenText(token);
            text += ' ';
        }
        return text;
    }

private:
    // Bar lines never match, so they are not folded, and one standing between equal tokens keeps
    // those apart.
    static bool SameBut(const RiffToken& a, const RiffToken& b) {
        return a.kind == b.kind && a.kind != RiffToken::Kind::BarLine && a.note == b.note &&
               a.ticks == b.ticks && a.accent == b.accent && a.palmMute == b.palmMute;
    }

    std::vector<RiffToken> tokens_;
};

// Silence from `from` to `to` within one bar, in as few rests as there can
// be; of those, the split whose rests cross the fewest beats they do not
// start on.
void AddRests(TokenLine& line, int from, int to) {
    constexpr int kPerRest = 100;  // a rest more always costs more than any crossing
    std::array<int, kSixteenthsPerBar + 1> cost{};
    std::array<int, kSixteenthsPerBar + 1> first{};
    const int span = to - from;
    for (int left = 1; left <= span; ++left) {
        cost[static_cast<std::size_t>(left)] = std::numeric_limits<int>::max();
        const int at = to - left;
        for (const int length : kWrittenLengths) {
            if (length > left) {
                continue;
            }
            const int nextBeat = (at / kSixteenthsPerBeat + 1) * kSixteenthsPerBeat;
            const bool crosses = at % kSixteenthsPerBeat != 0 && at + length > nextBeat;
            const int total =
                kPerRest + (crosses ? 1 : 0) + cost[static_cast<std::size_t>(left - length)];
            // Strictly less, so on a tie the longer rest, tried first, is kept.
            if (total < cost[static_cast<std::size_t>(left)]) {
                cost[static_cast<std::size_t>(left)] = total;
                first[static_cast<std::size_t>(left)] = length;
            }
        }
    }
    for (int left = span; left > 0;) {
        const int length = first[static_cast<std::size_t>(left)];
        line.Add({RiffToken::Kind::Rest, 0, length * kTicksPerSixteenth, false, false, 1});
        left -= length;
    }
}

}  // namespace

std::string GridNotesText(std::span<const GridChord> chords, int bars) {
    return GridNotesTextOfLength(chords, bars * kSixteenthsPerBar);
}

std::string GridNotesTextOfLength(std::span<const GridChord> chords, int sixteenths) {
    const int end = sixteenths;
    // Rounds up, so 20 sixteenths make 2 bars, the second cut at 20 by barEnd.
    const int bars = (end + kSixteenthsPerBar - 1) / kSixteenthsPerBar;
    TokenLine line;
    int now = 0;  // where the last chord stopped sounding
    std::size_t next = 0;
    for (int bar = 0; bar < bars; ++bar) {
        const int barEnd = std::min((bar + 1) * kSixteenthsPerBar, end);
        while (next < chords.size() && chords[next].start < barEnd) {
            const GridChord& chord = chords[next];
            if (chord.start < now || !IsWritten(chord.length) || chord.start + chord.length > end) {
                throw std::invalid_argument("chords out of order, overlapping or unwritable");
            }
            // The silence before the bar was already written with the previous bar: after a chord
            // ending at 12, one at 20 needs rests only from 16.
            AddRests(line, std::max(now, bar * kSixteenthsPerBar), chord.start);
            line.Add({RiffToken::Kind::Chord, chord.note, chord.length * kTicksPerSixteenth,
                      chord.accent, chord.palmMute, 1});
            now = chord.start + chord.length;
            ++next;
        }
        AddRests(line, std::max(now, bar * kSixteenthsPerBar), barEnd);
        // A chord held past barEnd is a single token, so there is no place between tokens for this
        // bar line; one ending exactly there still gets it.
        if (bar + 1 < bars && now <= barEnd) {
            line.AddBarLine();
        }
    }
    // Chords starting at or after the end are never reached by the loop and would otherwise be
    // dropped silently.
    if (next != chords.size()) {
        throw std::invalid_argument("a chord starts after the last bar");
    }
    return line.Text();
}

}  // namespace riffs
