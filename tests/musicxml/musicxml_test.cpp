#include "musicxml/musicxml_file.h"

#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "support/ClassicRiffs.h"
#include "support/Digest.h"

namespace {

using musicxml::NoteValue;
using musicxml::WrittenValues;

struct SplitCase {
    int start;
    int length;
    std::vector<NoteValue> values;
    bool wholeWithinABeat = false;
};

class WrittenValuesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(WrittenValuesTest, WritesTheLengthInValuesThatStartWhereTheyMay) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(WrittenValues(c.start, c.length, c.wholeWithinABeat), c.values);
}

// Lengths and places in sixteenths within a 4/4 bar.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrittenValuesTest,
    testing::Values(
        SplitCase{0, 16, {{0, 16, "whole", false}}}, SplitCase{0, 12, {{0, 12, "half", true}}},
        SplitCase{0, 6, {{0, 6, "quarter", true}}}, SplitCase{8, 6, {{8, 6, "quarter", true}}},
        SplitCase{4, 3, {{4, 3, "eighth", true}}}, SplitCase{15, 1, {{15, 1, "16th", false}}},
        // A quarter off the beat is two tied eighths.
        SplitCase{2, 4, {{2, 2, "eighth", false}, {4, 2, "eighth", false}}},
        // A half note from the second beat shows the middle of the bar.
        SplitCase{4, 8, {{4, 4, "quarter", false}, {8, 4, "quarter", false}}},
        // The rest of a bar after an eighth and a quarter.
        SplitCase{6, 10, {{6, 2, "eighth", false}, {8, 8, "half", false}}},
        SplitCase{1,
                  15,
                  {{1, 1, "16th", false},
                   {2, 2, "eighth", false},
                   {4, 4, "quarter", false},
                   {8, 8, "half", false}}},
        // In a riff in bars a value within one beat is written whole: the
        // dotted eighth after a sixteenth, the eighth between two.
        SplitCase{
            1, 15, {{1, 3, "eighth", true}, {4, 4, "quarter", false}, {8, 8, "half", false}}, true},
        SplitCase{5, 2, {{5, 2, "eighth", false}}, true},
        SplitCase{1, 2, {{1, 1, "16th", false}, {2, 1, "16th", false}}},
        // What crosses a beat is still tied where the beat falls.
        SplitCase{3, 3, {{3, 1, "16th", false}, {4, 2, "eighth", false}}, true},
        SplitCase{6, 3, {{6, 2, "eighth", false}, {8, 1, "16th", false}}, true},
        SplitCase{4, 6, {{4, 4, "quarter", false}, {8, 2, "eighth", false}}, true}));

// The texts of every element `tag` in the score, in order.
std::vector<std::string> Elements(const std::string& score, const std::string& tag) {
    std::vector<std::string> found;
    const std::regex pattern("<" + tag + ">([^<]*)</" + tag + ">");
    for (auto it = std::sregex_iterator(score.begin(), score.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

std::size_t Count(const std::string& score, const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = score.find(text); at != std::string::npos;
         at = score.find(text, at + 1)) {
        ++count;
    }
    return count;
}

TEST(MusicXmlScore, ChordsCrossingBarLinesAreSplitAndTiedAndTheLastBarIsFilledWithRests) {
    // 4 + 2 + 16 + 8 sixteenths: the whole note crosses into bar 2, the half
    // note ends two sixteenths before the end of bar 2.
    const std::string score = musicxml::ScoreOfLine("Riff3: E(1/4) G#(1/8) A(1) D#(1/2) ");
    EXPECT_EQ(Count(score, "<measure "), 2u);
    EXPECT_EQ(Count(score, "<barline location=\"right\">"), 1u);
    // Per staff: the A chord in three notes (eighth, half | dotted quarter)
    // and the D# chord in two, three notes of a chord each: (2 + 1) ties
    // start in each of three notes, on two staves.
    EXPECT_EQ(Count(score, "<tie type=\"start\"/>"), 2u * 3u * 3u);
    EXPECT_EQ(Count(score, "<tie type=\"stop\"/>"), 2u * 3u * 3u);
    EXPECT_EQ(Count(score, "<rest/>"), 2u);  // an eighth's rest on each staff
    // Every bar holds 16 divisions on each staff.
    int divisions = 0;
    const std::regex note("<note>\\s*(<chord/>)?[\\s\\S]*?<duration>(\\d+)</duration>");
    for (auto it = std::sregex_iterator(score.begin(), score.end(), note);
         it != std::sregex_iterator(); ++it) {
        if (!(*it)[1].matched) {
            divisions += std::stoi((*it)[2]);
        }
    }
    EXPECT_EQ(divisions, 2 * 2 * musicxml::kDivisionsPerBar);
}

TEST(MusicXmlScore, TheTabStaffHoldsTheChordsStringsAndFrets) {
    const std::string score = musicxml::ScoreOfLine("Riff1: D#(1/8) ");
    // It is the notation staff's music shown again, which readers play once.
    EXPECT_EQ(Elements(score, "staff-type"), std::vector<std::string>{"alternate"});
    EXPECT_NE(score.find("<staff-details number=\"2\">\n          <staff-type>"),
              std::string::npos);
    EXPECT_EQ(Elements(score, "string"), (std::vector<std::string>{"6", "5", "4"}));
    EXPECT_EQ(Elements(score, "fret"), (std::vector<std::string>{"11", "13", "13"}));
    const std::string dropD =
        musicxml::ScoreOfLine("Riff1: D#(1/8) ", 120, *riffs::FindTuning("drop-d"));
    EXPECT_EQ(Elements(dropD, "fret"), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(Elements(dropD, "tuning-step"),
              (std::vector<std::string>{"D", "A", "D", "G", "B", "E"}));
    EXPECT_EQ(Elements(dropD, "tuning-octave"),
              (std::vector<std::string>{"2", "2", "3", "3", "3", "4"}));
    // The tab staff's strings are spelled as the tuning is: E flat standard
    // with flats, drop C sharp with sharps, each in its own octave.
    struct Spelling {
        std::string_view tuning;
        std::vector<std::string> steps;
        std::vector<std::string> alters;
        std::vector<std::string> octaves;
    };
    for (const Spelling& c : {
             Spelling{"e-flat-standard",
                      {"E", "A", "D", "G", "B", "E"},
                      {"-1", "-1", "-1", "-1", "-1", "-1"},
                      {"2", "2", "3", "3", "3", "4"}},
             Spelling{"c-standard",
                      {"C", "F", "B", "E", "G", "C"},
                      {"-1", "-1"},
                      {"2", "2", "2", "3", "3", "4"}},
             Spelling{"drop-c-sharp",
                      {"C", "G", "C", "F", "A", "D"},
                      {"1", "1", "1", "1", "1", "1"},
                      {"2", "2", "3", "3", "3", "4"}},
         }) {
        const std::string score =
            musicxml::ScoreOfLine("Riff1: E(1/8) ", 120, *riffs::FindTuning(c.tuning));
        EXPECT_EQ(Elements(score, "tuning-step"), c.steps) << c.tuning;
        EXPECT_EQ(Elements(score, "tuning-alter"), c.alters) << c.tuning;
        EXPECT_EQ(Elements(score, "tuning-octave"), c.octaves) << c.tuning;
    }
    const std::string eFlat =
        musicxml::ScoreOfLine("Riff1: E(1/8) ", 120, *riffs::FindTuning("e-flat-standard"));
    EXPECT_EQ(Elements(eFlat, "fret"), (std::vector<std::string>{"1", "3", "3"}));
}

TEST(MusicXmlScore, SharpsAreWrittenWhereTheySoundAndCancelledInTheBar) {
    const std::string score = musicxml::ScoreOfLine("Riff2: F#(1/8) F(1/8) F#(1/8) F#(1/8) ");
    const std::vector<std::string> sharps(3, "sharp");
    const std::vector<std::string> naturals(3, "natural");
    std::vector<std::string> expected = sharps;
    expected.insert(expected.end(), naturals.begin(), naturals.end());
    expected.insert(expected.end(), sharps.begin(), sharps.end());
    // The fourth chord's sharps hold from the third; the tab staff has none.
    EXPECT_EQ(Elements(score, "accidental"), expected);
    EXPECT_EQ(Elements(score, "fifths"), std::vector<std::string>{"0"});

    // D# tied over the bar line holds its sharp in bar 2, so the D after it
    // there is written with naturals; the tied notes carry no accidental.
    const std::string tied = musicxml::ScoreOfLine("Riff2: E(1/2) E(1/4) D#(1/2) D(1/8) ");
    std::vector<std::string> sharpsThenNaturals = sharps;
    sharpsThenNaturals.insert(sharpsThenNaturals.end(), naturals.begin(), naturals.end());
    EXPECT_EQ(Elements(tied, "accidental"), sharpsThenNaturals);
}

TEST(MusicXmlScore, TempoNameAndAnEmptyRiff) {
    const std::string score = musicxml::ScoreOfLine("Riff12: ", 90);
    EXPECT_EQ(Elements(score, "per-minute"), std::vector<std::string>{"90"});
    EXPECT_EQ(Count(score, "<sound tempo=\"90\"/>"), 1u);
    EXPECT_EQ(Elements(score, "work-title"), std::vector<std::string>{"Riff12"});
    EXPECT_EQ(Elements(score, "part-name"), std::vector<std::string>{"Riff12"});
    EXPECT_EQ(Count(score, "<measure "), 1u);
    EXPECT_EQ(Count(score, "<pitch>"), 0u);
    EXPECT_EQ(Elements(score, "type"), (std::vector<std::string>{"whole", "whole"}));
}

TEST(MusicXmlScore, TextFromTheLineIsEscapedAndWhatXmlCannotHoldIsReplaced) {
    const std::string score = musicxml::ScoreOfLine("<a>&\"b'\x01\xff\xc3\xa9: E(1/8) ");
    EXPECT_EQ(
        Elements(score, "work-title"),
        std::vector<std::string>{"&lt;a&gt;&amp;&quot;b&apos;\xef\xbf\xbd\xef\xbf\xbd\xc3\xa9"});
}

TEST(MusicXmlScore, TheFileIsTheScoreInUtf8) {
    const std::string score = musicxml::ScoreOfLine("Riff1: C(1/8) ");
    const std::vector<std::uint8_t> bytes = musicxml::MusicXmlFileBytesOfLine("Riff1: C(1/8) ");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), score);
    EXPECT_EQ(score.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u);
}

}  // namespace

namespace {

// Lines of the generator's classic tokens, and of odd tokens only the song
// file's reader ever met, keep the score they had before the rhythm
// vocabulary was written: one digest over 1,200 generated riffs in three
// tunings and two scales at two tempi, and a few odd lines, taken from the
// build before it.
TEST(MusicXmlScore, ClassicLinesStayByteForByteWhatTheyWere) {
    toks_test::Digest digest;
    int scores = 0;
    toks_test::ForEachClassicRiff([&](const std::string& line, const riffs::Tuning& tuning) {
        digest.Add(musicxml::MusicXmlFileBytesOfLine(line, scores % 2 == 0 ? 120 : 90, tuning));
        ++scores;
    });
    for (const std::string_view line : toks_test::kOddClassicLines) {
        digest.Add(musicxml::MusicXmlFileBytesOfLine(line));
        ++scores;
    }
    EXPECT_EQ(scores, 1200 + static_cast<int>(std::size(toks_test::kOddClassicLines)));
    EXPECT_EQ(digest.Value(), 10597903842297598477u);
}

}  // namespace

namespace {

// What a staff of the score holds, in order: a line per note value or rest
// (a chord by its root), "type[.] [tied] [accent] [beams] [muted]", and the
// palm-mute marks between them.
std::vector<std::string> StaffOf(const std::string& score, int staff) {
    std::vector<std::string> written;
    const std::regex element("<(note|direction)[ >][\\s\\S]*?</\\1>");
    const std::string staffTag = "<staff>" + std::to_string(staff) + "</staff>";
    for (auto it = std::sregex_iterator(score.begin(), score.end(), element);
         it != std::sregex_iterator(); ++it) {
        const std::string block = it->str();
        if (block.find(staffTag) == std::string::npos ||
            block.find("<chord/>") != std::string::npos ||
            block.find("<metronome>") != std::string::npos) {
            continue;
        }
        const auto text = [&block](const std::string& tag) {
            const std::vector<std::string> found = Elements(block, tag);
            return found.empty() ? std::string() : found.front();
        };
        if ((*it)[1] == "direction") {
            written.push_back(
                (block.find("<words>P.M.</words>") != std::string::npos ? "P.M. " : "") +
                std::string(block.find("type=\"start\"") != std::string::npos ? "start" : "stop"));
            continue;
        }
        std::string line = block.find("<rest/>") != std::string::npos
                               ? "rest"
                               : text("step") + (text("alter") == "1" ? "#" : "") + text("octave");
        line += " " + text("type") + (block.find("<dot/>") != std::string::npos ? "." : "");
        if (block.find("<tie type=\"stop\"/>") != std::string::npos) {
            line += " tied";
        }
        if (block.find("<accent/>") != std::string::npos) {
            line += " accent";
        }
        const std::regex beam("<beam number=\"[12]\">([^<]*)</beam>");
        for (auto b = std::sregex_iterator(block.begin(), block.end(), beam);
             b != std::sregex_iterator(); ++b) {
            line += (b == std::sregex_iterator(block.begin(), block.end(), beam) ? " " : "/") +
                    (*b)[1].str();
        }
        if (block.find("<mute>palm</mute>") != std::string::npos) {
            line += " muted";
        }
        written.push_back(line);
    }
    return written;
}

TEST(MusicXmlScore, ARiffInBarsHasItsRestsDotsBeamsAccentsAndPalmMutes) {
    // Gallops: an accented eighth and two muted sixteenths, a muted dotted
    // eighth and a sixteenth, a rest between muted chugs, a muted chord tied
    // into bar 2, then an accented half note off the middle and the rests.
    const std::string score = musicxml::ScoreOfLine(
        "Riff1: >E(1/8) E(1/16)PMx2 E(1/8.)PM E(1/16)PM R(1/16) E(1/16)PM R(1/8) >G(1/16) "
        "E(1/16)PM R(1/16) E(1/4)PM R(1/16) >A(1/2) R(1/8) R(1/16) ");
    const std::vector<std::string> tab = StaffOf(score, 2);
    EXPECT_EQ(tab, (std::vector<std::string>{
                       "E2 eighth accent begin",
                       "P.M. start",
                       "E2 16th continue/begin muted",
                       "E2 16th end/end muted",
                       "E2 eighth. begin muted",
                       "E2 16th end/backward hook muted",
                       "rest 16th",
                       "E2 16th muted",
                       "stop",
                       "rest eighth",
                       "G2 16th accent begin/begin",
                       "P.M. start",
                       "E2 16th end/end muted",
                       "rest 16th",
                       "E2 16th muted",
                       "E2 eighth. tied muted",
                       "stop",
                       "rest 16th",
                       "A2 quarter accent",
                       "A2 quarter tied",
                       "rest quarter",
                   }))
        << score;
    // The notation staff holds the same notes, marked the same, and leaves
    // the palm-mute marks to the tab staff.
    std::vector<std::string> marks;
    for (const std::string& line : tab) {
        if (line.find("start") == std::string::npos && line != "stop") {
            marks.push_back(line);
        }
    }
    EXPECT_EQ(StaffOf(score, 1), marks);
    // A chord's accent and beams are written once, on its root; each of its
    // notes is muted for playback.
    EXPECT_EQ(Count(score, "<accent/>"), 3u * 2u);
    EXPECT_EQ(Count(score, "<beam number=\"1\">"), 7u * 2u);
    EXPECT_EQ(Count(score, "<mute>palm</mute>"), 8u * 3u * 2u);
}

TEST(MusicXmlScore, APalmMuteRunsOverBarLinesAndStopsAtTheRiffsEnd) {
    const std::string score = musicxml::ScoreOfLine(
        "Riff2: R(1/2) E(1/8)PMx4 | E(1/8)PMx2 R(1/4) >C(1/8)PM E(1/16)PMx2 ");
    EXPECT_EQ(StaffOf(score, 2), (std::vector<std::string>{
                                     "rest half",
                                     "P.M. start",
                                     "E2 eighth begin muted",
                                     "E2 eighth end muted",
                                     "E2 eighth begin muted",
                                     "E2 eighth end muted",
                                     "E2 eighth begin muted",
                                     "E2 eighth end muted",
                                     "rest quarter",
                                     "C3 eighth accent begin muted",
                                     "E2 16th continue/begin muted",
                                     "E2 16th end/end muted",
                                     "stop",
                                     "rest quarter",
                                 }))
        << score;
    EXPECT_EQ(Count(score, "<measure "), 2u);
}

}  // namespace
