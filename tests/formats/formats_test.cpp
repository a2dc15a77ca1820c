// The table of save formats: each row's words as the window and toks-cli
// show them, and each row's bytes made by its folder with the options it
// takes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "formats/formats.h"
#include "gp4/song_file.h"
#include "midi/midi_file.h"
#include "musicxml/musicxml_file.h"

namespace {

// Gives the tuning by reference, so the test below can pass its address in the options. The id
// must be a known one, as the pointer found is dereferenced unchecked.
const riffs::Tuning& DropD() {
    return *riffs::FindTuning("drop-d");
}

constexpr std::string_view kClassicLine = "Riff7: E(1/4) G#(1/8) A(1) D#(1/2) ";
// Has what the classic line lacks: an accent, palm mutes, a repeat, a rest and a dotted length. It
// lasts 240 + 2 x 120 + 480 + 1440 = 2400 ticks, so its last chord is held over the end of the
// 1920-tick bar.
constexpr std::string_view kLineInBars = "Riff6: >E(1/8) E(1/16)PMx2 R(1/4) G(1/2.) ";

struct Row {
    std::string_view id;
    std::string_view extension;
    std::string_view saveCommand;
    bool takesTempo;
    bool takesBacking;
    // Its folder's bytes at tempo 90 in drop D, with the band when it takes
    // one.
    std::vector<std::uint8_t> (*expected)(std::string_view line, const riffs::Backing& backing);
};

// Kept in the order of formats::All(), because the test pairs the two by index. The lambdas
// capture nothing, which lets them convert to the plain function pointer in Row.
const Row kRows[] = {
    {"gp4", ".gp4", "Сохранить рифф(ы)", false, false,
     [](std::string_view line, const riffs::Backing&) {
         return gp4::SongFileBytes(line, DropD());
     }},
    {"mid", ".mid", "Сохранить как MIDI…", true, true,
     [](std::string_view line, const riffs::Backing& backing) {
         return midi::MidiFileBytesOfLine(line, 90, DropD(), backing);
     }},
    {"musicxml", ".musicxml", "Сохранить как MusicXML…", true, false,
     [](std::string_view line, const riffs::Backing&) {
         return musicxml::MusicXmlFileBytesOfLine(line, 90, DropD());
     }},
};

TEST(Formats, EachRowIsTheFormatItsFolderWritesWithTheOptionsItTakes) {
    // A different count ends the test here, since the loop indexes formats::All() by the number of
    // rows.
    ASSERT_EQ(formats::All().size(), std::size(kRows));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        const formats::Format& format = formats::All()[i];
        SCOPED_TRACE(std::string(row.id));
        EXPECT_EQ(format.id, row.id);
        // Compares addresses: Find must return the table's own entry, not an equal copy.
        EXPECT_EQ(formats::Find(row.id), &format);
        EXPECT_EQ(format.extension, row.extension);
        EXPECT_EQ(format.saveCommand, row.saveCommand);
        EXPECT_EQ(format.takesTempo, row.takesTempo);
        EXPECT_TRUE(format.takesTuning);
        EXPECT_EQ(format.takesBacking, row.takesBacking);
        // Passed to the formats without backing too. Their expected bytes leave it out, so they
        // must come out the same with and without the band.
        const riffs::Backing band{riffs::FindDrumFeel("gallop"), true};
        for (const std::string_view line : {kClassicLine, kLineInBars}) {
            EXPECT_EQ(format.bytesOf(line, {90, &DropD(), {}}), row.expected(line, {})) << line;
            EXPECT_EQ(format.bytesOf(line, {90, &DropD(), band}), row.expected(line, band))
                << line << " with the band";
        }
    }
}

TEST(Formats, TheSongFileIsTheDefaultAndIdsAreOneEach) {
    EXPECT_EQ(formats::Default().id, "gp4");
    EXPECT_EQ(&formats::Default(), &formats::All()[0]);
    EXPECT_EQ(formats::Find("wav"), nullptr);
    // Ids match by exact case.
    EXPECT_EQ(formats::Find("MID"), nullptr);
    EXPECT_EQ(formats::Find(""), nullptr);
    std::set<std::string_view> ids;
    std::set<std::string_view> extensions;
    for (const formats::Format& format : formats::All()) {
        // insert() gives false in second when the id is already in the set.
        EXPECT_TRUE(ids.insert(format.id).second) << format.id;
        EXPECT_TRUE(extensions.insert(format.extension).second) << format.extension;
        // A dialog of its own names its files in its filter.
        EXPECT_EQ(format.dialogTitle.empty(), format.dialogFiles.empty()) << format.id;
    }
}

}  // namespace
