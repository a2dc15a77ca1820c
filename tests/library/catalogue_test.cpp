/*
 * Tests an in-memory catalogue of riffs: filtering, sorting, changes to its rows, and the case
 * folding of text. The same four rows feed the tests of Select, which answers with positions in
 * Rows() that a helper turns into names for comparing. In the test of changes, Remove, Add and
 * Update act on one catalogue in turn, so each expectation rests on the steps before it.
 */
#include "library/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using library::Catalogue;
using library::Column;
using library::Filter;
using library::RiffRow;

RiffRow Row(std::int64_t id, const std::string& name, const std::string& notes,
            const std::string& tuning, const std::string& style, std::vector<std::string> tags,
            const std::string& note, int bestTempo = 0) {
    RiffRow row;
    row.riff.id = id;
    row.riff.name = name;
    row.riff.notes = notes;
    row.riff.tuning = tuning;
    row.riff.style = style;
    row.riff.tags = std::move(tags);
    row.riff.note = note;
    // The time kept grows with the id (row 2 gets 1002, row 4 gets 1004), so sorting by KeptAt
    // follows the ids.
    row.riff.keptAt = 1000 + id;
    row.practice.bestTempo = bestTempo;
    return row;
}

Catalogue SomeRiffs() {
    return Catalogue({
        Row(1, "Riff10", "E(1/4) G#(1/8) ", "e-standard", "classic", {"Doom"}, "Куплет", 120),
        Row(2, "Riff2", "D(1/16)PMx4 >F(1/4) ", "drop-d", "gallop", {"metal", "fast"}, "", 150),
        Row(3, "Riff9", "A(1) ", "drop-d", "classic", {}, "для разминки", 0),
        Row(4, "Riff1", "E(1/8) R(1/8) ", "e-standard", "punk", {"ФАСТ"}, "Ёлка", 150),
    });
}

std::vector<std::string> Names(const Catalogue& catalogue, const std::vector<std::size_t>& rows) {
    std::vector<std::string> names;
    for (std::size_t row : rows) {
        names.push_back(catalogue.Rows()[row].riff.name);
    }
    return names;
}

using Names_ = std::vector<std::string>;

// An empty part sets no condition. The four strings must stay in the order of Filter's fields,
// since a swap would still compile.
Filter Where(std::string text, std::string tag = "", std::string tuning = "",
             std::string style = "") {
    return {std::move(text), std::move(tag), std::move(tuning), std::move(style)};
}

TEST(Catalogue, FiltersByTextTagTuningAndStyle) {
    const Catalogue catalogue = SomeRiffs();
    struct Case {
        Filter filter;
        Names_ names;
    };
    // Names are expected in id order, as Select sorts by KeptAt here. The text may match part of a
    // field, so riff1 finds Riff10 too, while a tag must match whole, case aside.
    const Case cases[] = {
        {Where(""), {"Riff10", "Riff2", "Riff9", "Riff1"}},
        {Where("g#(1/8)"), {"Riff10"}},         // the notes, any case
        {Where("КУПЛЕТ"), {"Riff10"}},          // the note, Cyrillic in any case
        {Where("ёлка"), {"Riff1"}},             // Ё too
        {Where("pm"), {"Riff2"}},               // the notes' marks
        {Where("gallop"), {"Riff2"}},           // the style
        {Where("fast"), {"Riff2"}},             // the tags
        {Where("riff1"), {"Riff10", "Riff1"}},  // the name
        {Where("", "doom"), {"Riff10"}},
        {Where("", "фаст"), {"Riff1"}},
        {Where("", "fas"), {}},  // a tag is matched whole
        {Where("", "", "drop-d"), {"Riff2", "Riff9"}},
        {Where("", "", "", "classic"), {"Riff10", "Riff9"}},
        {Where("a(1)", "", "drop-d", "classic"), {"Riff9"}},
        {Where("nothing like it"), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(catalogue, catalogue.Select(c.filter, Column::KeptAt)), c.names)
            << c.filter.text << "|" << c.filter.tag << "|" << c.filter.tuning << "|"
            << c.filter.style;
    }
}

TEST(Catalogue, SortsEachWayWithTiesInTheOrderKept) {
    const Catalogue catalogue = SomeRiffs();
    // Numbers within names compare as numbers: plain text order would put Riff10 before Riff2.
    EXPECT_EQ(Names(catalogue, catalogue.Select({}, Column::Name)),
              (Names_{"Riff1", "Riff2", "Riff9", "Riff10"}));
    EXPECT_EQ(Names(catalogue, catalogue.Select({}, Column::Name, false)),
              (Names_{"Riff10", "Riff9", "Riff2", "Riff1"}));
    // Riff2 and Riff1 tie at 150 and stay in the order kept both ways, so descending is not simply
    // ascending reversed.
    EXPECT_EQ(Names(catalogue, catalogue.Select({}, Column::BestTempo, false)),
              (Names_{"Riff2", "Riff1", "Riff10", "Riff9"}));
    EXPECT_EQ(Names(catalogue, catalogue.Select({}, Column::BestTempo)),
              (Names_{"Riff9", "Riff10", "Riff2", "Riff1"}));
    // Notes in the order of their letters' code points, case aside.
    EXPECT_EQ(Names(catalogue, catalogue.Select({}, Column::Note)),
              (Names_{"Riff2", "Riff9", "Riff10", "Riff1"}));
    EXPECT_EQ(Names(catalogue, catalogue.Select(Where("", "", "drop-d"), Column::Name, false)),
              (Names_{"Riff9", "Riff2"}));
}

TEST(Catalogue, StaysInStepWithTheWindowsChanges) {
    Catalogue catalogue = SomeRiffs();
    ASSERT_TRUE(catalogue.Remove(2));
    EXPECT_FALSE(catalogue.Remove(2));
    EXPECT_EQ(Names(catalogue, catalogue.Select(Where("fast"), Column::Name)), Names_{});
    // The tags metal and fast left with row 2, their only holder; the others keep the spelling
    // they were given, unfolded.
    EXPECT_EQ(catalogue.Tags(), (Names_{"Doom", "ФАСТ"}));

    catalogue.Add(Row(2, "Riff2", "D(1) ", "drop-d", "gallop", {"fast"}, ""));  // undo
    catalogue.Add(Row(7, "Riff3", "B(1) ", "drop-b", "doom", {}, ""));
    EXPECT_EQ(Names(catalogue, catalogue.Select({}, Column::Name)),
              (Names_{"Riff1", "Riff2", "Riff3", "Riff9", "Riff10"}));
    catalogue.Update(Row(7, "Riff3", "B(1) ", "drop-b", "doom", {"new"}, "теперь с тегом"));
    EXPECT_EQ(Names(catalogue, catalogue.Select(Where("", "new"), Column::Name)), Names_{"Riff3"});
    // Counting from 0, row 7 is the last of five, and Update left it there.
    EXPECT_EQ(catalogue.IndexOf(7), 4u);
    EXPECT_EQ(catalogue.Tunings(), (Names_{"drop-b", "drop-d", "e-standard"}));
    EXPECT_EQ(catalogue.Styles(), (Names_{"classic", "doom", "gallop", "punk"}));
}

TEST(FoldCase, MakesLatinAndCyrillicCapitalsSmall) {
    EXPECT_EQ(library::FoldCase("Riff7: E(1/4) PM"), "riff7: e(1/4) pm");
    // Ё needs its own step: А to Я lie 32 code points below their small letters, but Ё (U+0401)
    // lies 80 below ё (U+0451).
    EXPECT_EQ(library::FoldCase("ЁЛКА Куплет ÄÖ É"), "ёлка куплет äö é");
    // × (U+00D7) sits among the capitals À to Þ; shifting that whole range by 32 would turn it
    // into ÷ (U+00F7).
    EXPECT_EQ(library::FoldCase("ß × 日本"), "ß × 日本");
}

}  // namespace
