// The settings text: read as QSettings reads an INI file, written so that
// it reads back the same, and every text value kept exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace {

using settings::ReadSettingsText;
using settings::Settings;
using settings::SettingsText;

// One expected answer of Settings::Text. An empty section stands for keys that come before the
// first heading, and std::nullopt means that no text may be given, which is not the same as an
// empty text.
struct Lookup {
    std::string section;
    std::string key;
    std::optional<std::string> text;
};

// One input text and the answers to ask of it. Only the keys listed in lookups are checked by
// value; what names the case in a failure message.
struct ReadCase {
    const char* what;
    std::string text;
    std::vector<Lookup> lookups;
};

// A nullopt is expected for a key that is absent, commented out or on a dropped line, and also for
// a value that is there but is not text, such as the list "a, b". Quotes may open in mid-value: in
// inner, the comma inside them makes no list, the blank before them stays and the one after them
// goes, giving "a b, cd". Keys below the unclosed "[broken" belong neither to that name nor to the
// section before it.
TEST(SettingsText, IsReadAsQSettingsReadsIt) {
    const std::vector<ReadCase> cases = {
        {"as earlier versions wrote it",
         "[riffs]\nkey=A\nscale=minor-pentatonic\ntuning=drop-d\n",
         {{"riffs", "key", "A"},
          {"riffs", "scale", "minor-pentatonic"},
          {"riffs", "tuning", "drop-d"},
          {"riffs", "style", std::nullopt},
          {"other", "key", std::nullopt}}},
        {"Windows line ends and a byte-order mark",
         "\xEF\xBB\xBF[riffs]\r\nkey=C#\r\ntuning=drop-c-sharp",
         {{"riffs", "key", "C#"}, {"riffs", "tuning", "drop-c-sharp"}}},
        {"old Mac line ends, blanks, comments",
         "; made by hand\r\r  [riffs]  \r tuning = drop-d ; the low string down\r;key=B\r",
         {{"riffs", "tuning", "drop-d"}, {"riffs", "key", std::nullopt}}},
        {"quotes and escapes",
         "[files]\n"
         "path=\"C:\\\\Music; Riffs\"\n"
         "escaped=a\\tb\\x41\\101\\\"\n"
         "blanks=\" x \"\n"
         "inner=a \"b, c\" d\n"
         "unicode=\xD0\xA0\xD0\xB8\xD1\x84\xD1\x84 \\x44f\n",
         {{"files", "path", "C:\\Music; Riffs"},
          {"files", "escaped", "a\tbAA\""},
          {"files", "blanks", " x "},
          {"files", "inner", "a b, cd"},
          {"files", "unicode", "\xD0\xA0\xD0\xB8\xD1\x84\xD1\x84 \xD1\x8F"}}},
        {"a value going on with the next line",
         "[a]\nlong=ab\\\ncd\nnext=1\nwindows=x\\\r\ny\n",
         {{"a", "long", "abcd"}, {"a", "next", "1"}, {"a", "windows", "xy"}}},
        {"values of other types than text",
         "[a]\nlist=a, b\nsize=@Size(1 2)\nnothing=@Invalid()\nat=@@home\nplain=@home\n",
         {{"a", "list", std::nullopt},
          {"a", "size", std::nullopt},
          {"a", "nothing", std::nullopt},
          {"a", "at", "@home"},
          {"a", "plain", "@home"}}},
        {"lines that cannot be read are left out",
         "[a]\nno equals sign\nbad key=1\ngood=2\nsub\\\n=4\n[broken\nhidden=3\n[b]\nopen=\"abc",
         {{"a", "good", "2"},
          {"a", "bad key", std::nullopt},
          // A backslash would escape the "=" once written back.
          {"a", "sub\\", std::nullopt},
          {"broken", "hidden", std::nullopt},
          {"a", "hidden", std::nullopt},
          {"b", "open", std::nullopt}}},
        {"keys before the first heading, repeated keys and headings",
         "top=1\n[a]\nkey=old\n[b]\nkey=b\n[a]\nkey=new\n",
         {{"", "top", "1"}, {"a", "key", "new"}, {"b", "key", "b"}}},
    };
    for (const ReadCase& test : cases) {
        SCOPED_TRACE(test.what);
        const Settings settings = ReadSettingsText(test.text);
        for (const Lookup& lookup : test.lookups) {
            EXPECT_EQ(settings.Text(lookup.section, lookup.key), lookup.text)
                << lookup.section << "/" << lookup.key;
        }
        // What is kept is written so that it reads back the same.
        EXPECT_EQ(ReadSettingsText(SettingsText(settings)), settings);
    }
}

// Sections and keys are written in the order they were first set, with a blank line between
// sections but none before the first or after the last.
TEST(SettingsText, ANewFileIsTheTextEarlierVersionsWrote) {
    Settings settings;
    settings.SetText("riffs", "key", "E");
    settings.SetText("riffs", "scale", "all");
    settings.SetText("riffs", "tuning", "e-standard");
    EXPECT_EQ(SettingsText(settings), "[riffs]\nkey=E\nscale=all\ntuning=e-standard\n");

    // Settings this program does not know stay as they were written, in
    // their places; a changed one keeps its place.
    const std::string text =
        "[General]\nwindow=@Rect(1 2 3 4)\n\n[riffs]\nkey=A\nlater=\"x, y\" ; note\n";
    Settings read = ReadSettingsText(text);
    read.SetText("riffs", "key", "B");
    read.SetText("mixer", "guitar", "0.8");
    // The note after the semicolon is not kept, but the blank before it is, hence the space after
    // the closing quote. The new section goes to the end.
    EXPECT_EQ(SettingsText(read),
              "[General]\nwindow=@Rect(1 2 3 4)\n\n[riffs]\nkey=B\nlater=\"x, y\" \n\n"
              "[mixer]\nguitar=0.8\n");
}

TEST(SettingsText, EveryTextValueIsKeptExactly) {
    // The string with the nul is given its length, 12, because it would otherwise end at the nul.
    // Its literal is split so that the compiler does not read "\07" or "\x1f" as one character.
    const std::vector<std::string> values = {
        "",
        " leading and trailing blanks ",
        "tab\tand\nline\rends",
        "semicolon; comma, equals=",
        "\"quoted\" and back\\slash\\",
        std::string("nul\0"
                    "7 and \x01"
                    "f",
                    12),
        "\x1b[31mred\x7f",
        "@at the start",
        "@@two",
        "@Variant(looks typed)",
        "\xD0\xA0\xD0\xB8\xD1\x84\xD1\x84 \xF0\x9F\x8E\xB8",
        "\xFF\xFE not UTF-8",
        "[not a heading]",
    };
    Settings settings;
    for (std::size_t i = 0; i < values.size(); ++i) {
        settings.SetText("values", "v" + std::to_string(i), values[i]);
    }
    const Settings read = ReadSettingsText(SettingsText(settings));
    EXPECT_EQ(read, settings);
    // Compared with the values passed in, so that a change made by SetText itself would show as
    // well.
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(read.Text("values", "v" + std::to_string(i)), values[i]) << i;
    }
    // One line per value: no value breaks the text's lines.
    const std::string text = SettingsText(settings);
    // One heading and 13 values make 14 line ends. The third value holds a line feed of its own,
    // which would make 15 if it were written unescaped.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + static_cast<long>(values.size()));
}

// Each bad name is tried as a section and as a key, since either would be written into the text's
// own syntax.
TEST(SettingsText, OnlyPlainNamesAreSet) {
    Settings settings;
    for (const char* name : {"two words", "a/b", "x=y", "[s]", "%41", "\xD0\xA0"}) {
        EXPECT_THROW(settings.SetText(name, "key", "v"), std::invalid_argument) << name;
        EXPECT_THROW(settings.SetText("riffs", name, "v"), std::invalid_argument) << name;
    }
    EXPECT_THROW(settings.SetText("riffs", "", "v"), std::invalid_argument);
    // A refused call leaves nothing behind, not even the valid section "riffs" it was given.
    EXPECT_TRUE(settings.Empty());
}

}  // namespace
