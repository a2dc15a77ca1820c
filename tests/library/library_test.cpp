/*
 * Runs the library through its public calls on database files and compares what comes back. The
 * LibraryTest cases work on one open library through store(), fill it with Keep, LogTake and
 * SaveSettings, and read it back with Find, ReadAll, HistoryOf and SettingsOf. Riffs are addressed
 * by id, while takes and settings are filed under the text NotesKey makes from the notes, so
 * practice can be logged before a riff is kept and outlives its removal. The notes key, dates,
 * setting values and default path are also tested by themselves, without a database.
 */
#include "library/library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "library/location.h"
#include "library/practice_values.h"

namespace fs = std::filesystem;
using library::KeptRiff;
using library::Problem;
using library::Take;
using toks_test::LibraryTest;
using toks_test::OpenOrFail;
using toks_test::SomeRiff;

namespace {

// 2024-03-14 20:30:00 UTC, a Thursday evening.
constexpr std::int64_t kEvening = 1'710'448'200;
// In seconds, the unit of startedAt and utcOffset. kEvening is 19796 whole days plus 73800 seconds
// (20:30), which is where the day numbers in the tests below come from.
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;

// Builds a take the way a player would, one AddPass per whole pass in playing order. An empty
// `tempi` gives a take without a pass, which LogTake accepts but does not store.
Take SomeTake(const std::string& notes, std::int64_t startedAt, std::vector<int> tempi,
              double seconds, int utcOffset = 0) {
    Take take;
    take.notes = notes;
    take.startedAt = startedAt;
    take.utcOffset = utcOffset;
    // More than one tempo means the trainer was on; a single pass or none counts as played without
    // it.
    take.trainer = tempi.size() > 1;
    for (int tempo : tempi) {
        take.AddPass(tempo);
    }
    take.seconds = seconds;
    return take;
}

// The key drops a leading "RiffN:", trims the ends and turns each run of blanks, tabs included,
// into one space. The other signs stay, so "Riff12:\tE(1/16)PMx4 | >A(1/4) " becomes "E(1/16)PMx4
// | >A(1/4)". A name with no notes gives an empty key.
TEST(NotesKey, MatchesARiffByItsTokensWhateverItsNameAndBlanks) {
    for (const auto& [text, key] : std::vector<std::pair<std::string, std::string>>{
             {"Riff7: E(1/4) G#(1/8) ", "E(1/4) G#(1/8)"},
             {"E(1/4)  G#(1/8)", "E(1/4) G#(1/8)"},
             {"Riff12:\tE(1/16)PMx4 | >A(1/4) ", "E(1/16)PMx4 | >A(1/4)"},
             {"Riff1: ", ""},
             {"", ""},
         }) {
        EXPECT_EQ(library::NotesKey(text), key) << text;
    }
}

TEST(Take, CountsItsPassesAndItsBestCleanTempo) {
    // Up with the trainer, down with it, one tempo.
    EXPECT_EQ(SomeTake("E(1) ", 0, {80, 85, 90}, 9), (Take{"E(1) ", 0, 0, 80, 90, 90, true, 3, 9}));
    // The three tempi in a take are the first, the highest and the last. Going down from 120 to
    // 115 tells them apart: 120, 120, 115, so the best is not simply the last one played.
    EXPECT_EQ(SomeTake("E(1) ", 0, {120, 115}, 4),
              (Take{"E(1) ", 0, 0, 120, 120, 115, true, 2, 4}));
    EXPECT_EQ(SomeTake("E(1) ", 0, {100}, 2), (Take{"E(1) ", 0, 0, 100, 100, 100, false, 1, 2}));
}

// The argument counts days from 1970-01-01, and a negative count goes back before it: -1 is the
// last day of 1969.
TEST(DayText, IsTheCalendarDate) {
    EXPECT_EQ(library::DayText(0), "1970-01-01");
    EXPECT_EQ(library::DayText(19796), "2024-03-14");
    EXPECT_EQ(library::DayText(-1), "1969-12-31");
}

TEST_F(LibraryTest, KeepsARiffWithAllItHoldsAcrossRuns) {
    KeptRiff riff = SomeRiff();
    riff.bars = 2;
    riff.style = "gallop";
    riff.note = "припев, потом бридж\nвторая строка";
    const auto kept = store().Keep(riff);
    ASSERT_TRUE(kept.ok()) << kept.detail;
    // Keep gives the id as its result and leaves the caller's riff alone, so it is copied in here;
    // without it the whole-riff comparisons below would fail.
    riff.id = kept.value;

    // The first handle is closed before the second is opened, so what is found must have come from
    // the file and not from memory.
    library_.reset();  // the program ends
    library_ = OpenOrFail(file_);
    const auto found = store().Find(riff.id);
    ASSERT_TRUE(found.ok());
    ASSERT_TRUE(found.value.has_value());
    EXPECT_EQ(*found.value, riff);
    EXPECT_EQ(found.value->Line(), "Riff3: E(1/4) G#(1/8) A(1) ");

    const auto all = store().ReadAll();
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.value.size(), 1u);
    // ReadAll must give the riff as fully as Find does, the line break and the Cyrillic letters of
    // the note included.
    EXPECT_EQ(all.value[0].riff, riff);
}

TEST_F(LibraryTest, AVariationKnowsItsParentAndTheFamilyIsShownFromItsFirstRiff) {
    const auto keep = [this](const std::string& name, std::optional<std::int64_t> parent) {
        KeptRiff riff = SomeRiff(name, name + "(1) ");
        // Clears the origin SomeRiff fills in, so that the parent given here is the only link
        // between these riffs.
        riff.origin = {};
        riff.origin.parentId = parent;
        // The empty optional is spelled out so that both branches convert to std::optional<int>: a
        // first riff has no step, a variation has step 1.
        riff.origin.variationStep = parent ? 1 : std::optional<int>();
        return store().Keep(riff).value;
    };
    const std::int64_t a = keep("A", std::nullopt);
    const std::int64_t b = keep("B", a);
    const std::int64_t c = keep("C", b);
    const std::int64_t d = keep("D", a);
    keep("E", std::nullopt);  // another family

    // Asked from C, the search climbs by parent ids through B to A and then gathers all that
    // descend from A. The generation counts steps from A: B and D are 1, C is 2, and E has no link
    // to them.
    const auto family = store().FamilyOf(c);
    ASSERT_TRUE(family.ok());
    std::vector<std::pair<std::string, int>> members;
    for (const auto& member : family.value) {
        members.emplace_back(member.riff.name, member.generation);
    }
    EXPECT_EQ(members,
              (std::vector<std::pair<std::string, int>>{{"A", 0}, {"B", 1}, {"C", 2}, {"D", 1}}));
    EXPECT_EQ(store().FamilyOf(d).value.size(), 4u);

    // Without B, C's family begins with C, and A's lacks B and C; B back,
    // all is as before.
    const auto removed = store().Remove(b);
    ASSERT_TRUE(removed.ok());
    // C still names B as its parent, but B is gone, so the climb stops at C. From A only A and D
    // can be reached, since the way to C led through B.
    EXPECT_EQ(store().FamilyOf(c).value.size(), 1u);
    EXPECT_EQ(store().FamilyOf(a).value.size(), 2u);
    // Restore puts B back under its old id. C's parent id therefore fits again and the family is
    // whole without C being touched.
    ASSERT_TRUE(store().Restore(removed.value).ok());
    EXPECT_EQ(store().FamilyOf(a).value.size(), 4u);
}

TEST_F(LibraryTest, ARemovedRiffIsRestoredWholeWithItsIdAndIdsAreNeverGivenTwice) {
    const std::int64_t first = store().Keep(SomeRiff("Riff1")).value;
    const std::int64_t last = store().Keep(SomeRiff("Riff2")).value;
    // The riff with the highest id is removed on purpose: a plain SQLite table gives a new row the
    // highest id plus one, so without a lasting counter Riff3 would get this id and Restore would
    // collide with it.
    const auto removed = store().Remove(last);
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(removed.value.name, "Riff2");
    EXPECT_EQ(removed.value.tags, (std::vector<std::string>{"doom", "slow"}));
    EXPECT_FALSE(store().Find(last).value.has_value());
    // A second removal is told as an error, so a caller cannot mistake an empty riff for one it
    // may restore.
    EXPECT_EQ(store().Remove(last).error, Problem::NoSuchRiff);

    // A riff kept meanwhile gets a new id, not the removed one's.
    const std::int64_t next = store().Keep(SomeRiff("Riff3")).value;
    EXPECT_GT(next, last);
    ASSERT_TRUE(store().Restore(removed.value).ok());
    EXPECT_EQ(store().Find(last).value, removed.value);
    // Restoring twice (two windows' undo) changes nothing.
    ASSERT_TRUE(store().Restore(removed.value).ok());
    std::vector<std::int64_t> ids;
    for (const auto& row : store().ReadAll().value) {
        ids.push_back(row.riff.id);
    }
    // The order is by id, so the restored riff returns to its place between the others, and the
    // second Restore has added no copy.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{first, last, next}));
}

TEST_F(LibraryTest, NotesAndTagsChange) {
    const std::int64_t id = store().Keep(SomeRiff()).value;
    ASSERT_TRUE(store().SetNote(id, "быстрее").ok());
    ASSERT_TRUE(
        store().SetTags(id, std::vector<std::string>{" Gallop ", "", "drop", "Gallop"}).ok());
    const KeptRiff riff = *store().Find(id).value;
    EXPECT_EQ(riff.note, "быстрее");
    // Tags are trimmed first, then empty ones and repeats are dropped, and the first of equals
    // keeps its place. " Gallop " and "Gallop" are thus one tag, ahead of "drop".
    EXPECT_EQ(riff.tags, (std::vector<std::string>{"Gallop", "drop"}));
    // Only one riff was kept, so id + 1 belongs to none.
    EXPECT_EQ(store().SetNote(id + 1, "x").error, Problem::NoSuchRiff);
    EXPECT_EQ(store().SetTags(id + 1, std::vector<std::string>{"x"}).error, Problem::NoSuchRiff);
}

TEST_F(LibraryTest, RefusesWhatItDoesNotTakeAndChangesNothing) {
    const std::int64_t id = store().Keep(SomeRiff()).value;
    struct Case {
        const char* what;
        KeptRiff riff;
    };
    std::vector<Case> riffs;
    // Each case starts from a riff that Keep accepts and spoils one field, so a refusal can only
    // be due to that field.
    const auto with = [](const char* what, auto change) {
        KeptRiff riff = SomeRiff();
        change(riff);
        return Case{what, riff};
    };
    riffs.push_back(with("no name", [](KeptRiff& r) { r.name = " "; }));
    riffs.push_back(with("no notes", [](KeptRiff& r) { r.notes = "  "; }));
    // Line() puts the name and the notes on one line, so notes with a line break would look like a
    // second riff. The free note may have several lines; notes and tags may not.
    riffs.push_back(with("two lines", [](KeptRiff& r) { r.notes = "E(1)\nRiff2: A(1)"; }));
    riffs.push_back(with("a long name", [](KeptRiff& r) { r.name.assign(201, 'R'); }));
    riffs.push_back(with("long notes", [](KeptRiff& r) { r.notes.assign(8193, 'E'); }));
    riffs.push_back(with("a long note", [](KeptRiff& r) { r.note.assign(20001, 'n'); }));
    riffs.push_back(with("a tag of two lines", [](KeptRiff& r) { r.tags = {"a\nb"}; }));
    riffs.push_back(with("a long tag", [](KeptRiff& r) { r.tags = {std::string(101, 't')}; }));
    riffs.push_back(with("many tags", [](KeptRiff& r) {
        r.tags.clear();
        // The 51 tags are all different, "0" to "50": repeats are dropped, so equal tags would not
        // test the count.
        for (int i = 0; i < 51; ++i) {
            r.tags.push_back(std::to_string(i));
        }
    }));
    for (const Case& c : riffs) {
        EXPECT_EQ(store().Keep(c.riff).error, Problem::BadInput) << c.what;
    }
    // The id exists here, so the answer is about the text and not about a missing riff.
    EXPECT_EQ(store().SetNote(id, std::string(20001, 'n')).error, Problem::BadInput);
    EXPECT_EQ(store().SetTags(id, std::vector<std::string>{"a\nb"}).error, Problem::BadInput);
    // Blank notes leave an empty key, and a take filed under it would belong to no riff. The next
    // line has good notes but a negative duration.
    EXPECT_EQ(store().LogTake(SomeTake(" ", kEvening, {100}, 5)).error, Problem::BadInput);
    EXPECT_EQ(store().LogTake(SomeTake("E(1) ", kEvening, {100}, -1)).error, Problem::BadInput);
    EXPECT_EQ(store().SaveSettings("E(1) ", {{"", "1"}}).error, Problem::BadInput);
    EXPECT_EQ(store().SaveSettings("E(1) ", {{"tempo", std::string(1001, '1')}}).error,
              Problem::BadInput);
    EXPECT_EQ(store().Restore(SomeRiff()).error, Problem::BadInput);  // no id

    // The refused SetNote and SetTags used the id of the riff kept at the start, so its note and
    // tags must be as they were, and none of the refused riffs may have left a row.
    const auto all = store().ReadAll();
    ASSERT_EQ(all.value.size(), 1u);
    EXPECT_EQ(all.value[0].riff.tags, SomeRiff().tags);
    EXPECT_EQ(all.value[0].riff.note, SomeRiff().note);
    // The take with the negative duration and both refused settings were given under these notes,
    // so anything half written would be found here.
    EXPECT_TRUE(store().HistoryOf("E(1) ").value.takes.empty());
    EXPECT_TRUE(store().SettingsOf("E(1) ").value.empty());
}

TEST_F(LibraryTest, PracticeIsLoggedByNotesAndAddsUpPerRiffAndPerDay) {
    const std::string notes = "E(1/4) G#(1/8) A(1) ";
    // Practised before it was kept, in a run where it was Riff9.
    ASSERT_TRUE(store().LogTake(SomeTake("Riff9: E(1/4)  G#(1/8) A(1)", kEvening, {100}, 30)).ok());
    ASSERT_TRUE(store().LogTake(SomeTake(notes, kEvening + kHour, {100, 105, 110}, 60)).ok());
    // A take with no whole pass is not logged.
    ASSERT_TRUE(store().LogTake(SomeTake(notes, kEvening + 2 * kHour, {}, 3)).ok());
    // The next evening, three hours east: 23:30 local time is still that day.
    ASSERT_TRUE(store().LogTake(SomeTake(notes, kEvening + kDay, {120}, 20, 3 * 3600)).ok());
    // 00:30 local time the day after it, the same evening in UTC.
    ASSERT_TRUE(
        store().LogTake(SomeTake(notes, kEvening + kDay + kHour, {115}, 10, 3 * 3600)).ok());
    // Another riff's take counts for it alone.
    ASSERT_TRUE(store().LogTake(SomeTake("A(1) ", kEvening, {200}, 99)).ok());

    // The riff is kept only after the practice, yet finds it, since the notes give the same key
    // with or without a name in front and with one or two blanks inside.
    const std::int64_t id = store().Keep(SomeRiff("Riff3", notes)).value;
    const auto history = store().HistoryOf("Riff3: " + notes);
    ASSERT_TRUE(history.ok());
    // Five takes were logged under these notes, but the one without a pass is not stored, although
    // LogTake reported success for it.
    ASSERT_EQ(history.value.takes.size(), 4u);
    EXPECT_EQ(history.value.takes[1],
              (Take{"E(1/4) G#(1/8) A(1)", kEvening + kHour, 0, 100, 110, 110, true, 3, 60}));
    // Four takes, best tempo 120, 30 + 60 + 20 + 10 = 120 seconds, and the start of the latest
    // take. The two 120s are different things that happen to be equal.
    const library::PracticeSummary summary{4, 120, 120.0, kEvening + kDay + kHour};
    EXPECT_EQ(history.value.summary, summary);
    // The day is taken from startedAt + utcOffset. The first two takes fall on day 19796 with 30 +
    // 60 seconds and a best of 110. At 20:30 UTC the next evening it is 23:30 three hours east,
    // still 19797; an hour later it is 00:30 on 19798.
    EXPECT_EQ(history.value.days,
              (std::vector<library::PracticeDay>{
                  {19796, 110, 90.0, 2}, {19797, 120, 20.0, 1}, {19798, 115, 10.0, 1}}));

    const auto all = store().ReadAll();
    ASSERT_EQ(all.value.size(), 1u);
    EXPECT_EQ(all.value[0].riff.id, id);
    EXPECT_EQ(all.value[0].practice, summary);
    // The same notes kept again (in another tuning) share the history.
    KeptRiff again = SomeRiff("Riff1", notes);
    again.tuning = "e-standard";
    const std::int64_t second = store().Keep(again).value;
    // Both rows show the same totals because the takes belong to the notes. The tuning is no part
    // of the key.
    EXPECT_EQ(store().ReadAll().value[1].practice, summary);
    EXPECT_EQ(store().KeptWithNotes(notes).value, (std::vector<std::int64_t>{id, second}));
    // A removed riff's history stays, for its restoring.
    ASSERT_TRUE(store().Remove(id).ok());
    // Takes hang on the notes and not on the riff's id, so removing the riff must not take them
    // along; Restore need not bring them back.
    EXPECT_EQ(store().HistoryOf(notes).value.summary, summary);
}

TEST_F(LibraryTest, PracticeSettingsAreKeptByNotesAndNamesNotGivenStay) {
    sound::PracticeSettings settings;
    settings.tempo = 140;
    settings.loop = false;
    settings.countIn = true;
    settings.metronome = true;
    settings.trainer = true;
    settings.trainerSettings = {90, 10, 3, 160};
    settings.countInBars = 2;
    settings.clicksPerBeat = 4;
    settings.backing = {riffs::FindDrumFeel("d-beat"), true};
    settings.mix.guitar = {70, true};
    settings.mix.click.volume = 0;
    // Settings are stored as pairs of a name and a text, with "1" for a flag that is on. That is
    // what lets programs that know different names share one store.
    library::SettingValues values = library::ValuesOf(settings);
    EXPECT_EQ(values.at("drums"), "d-beat");
    EXPECT_EQ(values.at("guitar-muted"), "1");
    values["drum-feel"] = "half-time";  // what a later program may add
    ASSERT_TRUE(store().SaveSettings("Riff4: D(1/8) D(1/8) F(1/4) ", values).ok());
    // Found again for the same notes in a later run, under another number.
    const auto read = store().SettingsOf("Riff1: D(1/8) D(1/8) F(1/4)");
    ASSERT_TRUE(read.ok());
    // The library gives back names it has no use for, "drum-feel" here, and ApplyValues passes
    // over them: the settings below still equal the ones that were saved.
    EXPECT_EQ(read.value, values);
    const sound::PracticeSettings back = library::ApplyValues(read.value);
    EXPECT_EQ(back, settings);

    // An older program saving what it knows leaves the rest.
    ASSERT_TRUE(store().SaveSettings("D(1/8) D(1/8) F(1/4)", {{"tempo", "150"}}).ok());
    // Saving merges by name: "tempo" goes from 140 to 150, while names not given keep their
    // values. If a save replaced the whole set, an older program would wipe what a newer one had
    // stored.
    const auto after = store().SettingsOf("D(1/8) D(1/8) F(1/4)").value;
    EXPECT_EQ(after.at("tempo"), "150");
    EXPECT_EQ(after.at("drum-feel"), "half-time");
    EXPECT_EQ(after.at("trainer-target"), "160");
    EXPECT_TRUE(store().SettingsOf("E(1) ").value.empty());
}

TEST(PracticeValues, ValuesOutOfRangeOrNotNumbersLeaveTheSetting) {
    const sound::PracticeSettings defaults;
    // Each value is judged alone, so a bad one leaves its own setting at the default and does not
    // stop the others. Numbers must be whole text, so "7x" is not read as 7, and a number in the
    // wrong range is ignored, not clamped: a tempo of 301 does not become the nearest allowed one.
    const sound::PracticeSettings applied = library::ApplyValues({
        {"tempo", "301"},
        {"loop", "yes"},
        {"count-in", "1"},
        {"trainer-step", "0"},
        {"trainer-passes", "7x"},
        {"trainer-target", "30"},
        {"count-in-bars", "3"},
        {"clicks-per-beat", "3"},
        {"drums", "polka"},
        {"bass", "on"},
        {"guitar-volume", "101"},
        {"drums-volume", "-1"},
        {"click-volume", "40"},
        {"bass-muted", "1"},
    });
    EXPECT_EQ(applied.tempo, defaults.tempo);
    EXPECT_EQ(applied.loop, defaults.loop);
    EXPECT_TRUE(applied.countIn);
    EXPECT_EQ(applied.trainerSettings.step, defaults.trainerSettings.step);
    EXPECT_EQ(applied.trainerSettings.passesPerStep, defaults.trainerSettings.passesPerStep);
    // 30 is accepted here, so not everything for the trainer is refused: step and passes keep
    // their defaults beside it.
    EXPECT_EQ(applied.trainerSettings.targetTempo, 30);
    EXPECT_EQ(applied.countInBars, defaults.countInBars);
    EXPECT_EQ(applied.clicksPerBeat, defaults.clicksPerBeat);
    EXPECT_EQ(applied.backing, defaults.backing);
    EXPECT_EQ(applied.mix.guitar, defaults.mix.guitar);
    EXPECT_EQ(applied.mix.drums, defaults.mix.drums);
    EXPECT_EQ(applied.mix.click, (sound::PartLevel{40, false}));
    // Volume and mute are separate names: muting the bass leaves its volume at 100, just as
    // setting the click's volume to 40 leaves it unmuted.
    EXPECT_EQ(applied.mix.bass, (sound::PartLevel{100, true}));
    // Drums turned off by name.
    sound::PracticeSettings withDrums;
    // The second argument is what the values are laid over. It needs drums in it, or a null result
    // would not show that "off" had cleared them.
    withDrums.backing.drums = riffs::FindDrumFeel("rock");
    EXPECT_EQ(library::ApplyValues({{"drums", "off"}}, withDrums).backing.drums, nullptr);
}

// Two handles on one file stand for two programs. A handle's own writes do not count as a change,
// and asking also marks the change as seen: the first call after the other's Keep says true, the
// next one false. A caller must therefore act on the answer it gets.
TEST_F(LibraryTest, AChangeByAnotherProgramIsNoticed) {
    auto other = OpenOrFail(file_);
    EXPECT_FALSE(store().ChangedElsewhere().value);
    ASSERT_TRUE(store().Keep(SomeRiff()).ok());
    EXPECT_FALSE(store().ChangedElsewhere().value);  // its own change
    ASSERT_TRUE(other->Keep(SomeRiff()).ok());
    EXPECT_TRUE(store().ChangedElsewhere().value);
    EXPECT_FALSE(store().ChangedElsewhere().value);
}

#ifndef _WIN32
// TOKS_LIBRARY wins and is used as the whole path; then comes XDG_DATA_HOME, then HOME with
// .local/share. A relative XDG_DATA_HOME is passed over, and empty variables count as unset. With
// nothing to go by the result is an empty path.
TEST(DefaultLibraryPath, FollowsTheDataFolderOfTheUser) {
    struct Case {
        const char* library;
        const char* dataHome;
        const char* home;
        fs::path expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "/home/g", "/home/g/.local/share/TOKS/library.sqlite3"},
        {nullptr, "/data", "/home/g", "/data/TOKS/library.sqlite3"},
        {nullptr, "relative", "/home/g", "/home/g/.local/share/TOKS/library.sqlite3"},
        {"", "", "/home/g", "/home/g/.local/share/TOKS/library.sqlite3"},
        {"/tmp/mine.sqlite3", "/data", "/home/g", "/tmp/mine.sqlite3"},
        {nullptr, nullptr, nullptr, ""},
    };
    // A null value removes the variable, which differs from setting it to an empty text; the cases
    // try both.
    const auto set = [](const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    // Copied into a string because the pointer from getenv may not outlive the changes made below.
    // HOME is put back at the end, since the tests share one process and its environment.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        set("TOKS_LIBRARY", c.library);
        set("XDG_DATA_HOME", c.dataHome);
        set("HOME", c.home);
        EXPECT_EQ(library::DefaultLibraryPath(), c.expected) << c.expected;
    }
    set("TOKS_LIBRARY", nullptr);
    set("XDG_DATA_HOME", nullptr);
    set("HOME", home.empty() ? nullptr : home.c_str());
}
#else
// _wputenv_s with an empty value removes the variable. The Cyrillic folder name must come through
// unharmed, which reading the environment in a narrow code page could not promise.
TEST(DefaultLibraryPath, IsInTheApplicationDataFolderReadAsUtf16) {
    ::_wputenv_s(L"TOKS_LIBRARY", L"");
    ::_wputenv_s(L"APPDATA", L"C:\\Users\\Гитарист\\AppData\\Roaming");
    EXPECT_EQ(library::DefaultLibraryPath(),
              fs::path(L"C:\\Users\\Гитарист\\AppData\\Roaming\\TOKS\\library.sqlite3"));
    ::_wputenv_s(L"TOKS_LIBRARY", L"D:\\Риффы.sqlite3");
    // APPDATA is still set at this point, so this also shows that TOKS_LIBRARY goes first.
    EXPECT_EQ(library::DefaultLibraryPath(), fs::path(L"D:\\Риффы.sqlite3"));
    ::_wputenv_s(L"TOKS_LIBRARY", L"");
}
#endif

// Two levels of folders are missing, one with a name outside ASCII; opening must make both before
// SQLite can create the file, since SQLite does not create folders.
TEST(Library, OpensInAFolderThatIsNotThereYet) {
    toks_test::TempFolder folder("toks-library");
    const fs::path file = folder / "data" / u8"ТОКС" / "library.sqlite3";
    auto library = OpenOrFail(file);
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->Keep(SomeRiff()).ok());
    EXPECT_TRUE(fs::is_regular_file(file));
}

}  // namespace
