// The user's settings: named sections of keys with text values, kept as an
// INI text. The text is the one earlier versions wrote with QSettings
// ("[riffs]", "tuning=drop-d"), read and written the same way, so a user's
// settings survive the change of writer in both directions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// A settings text is a few hundred bytes. Anything larger than this is no
// settings file of ours and is not read (nor written).
inline constexpr std::size_t kLargestText = 64 * 1024;

class Settings {
public:
    // One setting as the INI text holds it: the key, and the value written
    // as the text has it (quotes and escapes and all), so a setting this
    // program does not know is written back exactly as it was read.
    struct Entry {
        std::string key;
        std::string stored;
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // The keys of a section in the order they were read or added. Keys read
    // before the first section heading are in the section named "".
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        friend bool operator==(const Section&, const Section&) = default;
    };

    // The text of a setting; nothing when there is no such setting, or when
    // its value is not a text (a list, or a typed value such as
    // "@Variant(...)" that QSettings writes for other types).
    std::optional<std::string> Text(std::string_view section, std::string_view key) const;

    // Sets a setting to a text (any bytes), adding the section and the key
    // after those there are. Section and key are plain names, IsPlainName;
    // anything else throws std::invalid_argument.
    void SetText(std::string_view section, std::string_view key, std::string_view value);

    const std::vector<Section>& Sections() const { return sections_; }
    bool Empty() const { return sections_.empty(); }

    friend bool operator==(const Settings&, const Settings&) = default;

private:
    friend Settings ReadSettingsText(std::string_view text);
    Section& SectionNamed(std::string_view name);
    void Put(Section& section, std::string_view key, std::string stored);

    std::vector<Section> sections_;
};

// Letters, digits, "_", "-" and ".": the names this program gives sections
// and keys, which the INI text holds as they are.
bool IsPlainName(std::string_view name);

// Reads an INI text as QSettings reads it: "[section]" headings, "key=value"
// lines, comments from a ";" on, values quoted ("...") or escaped (\n, \t,
// \x1b, a backslash at a line's end going on with the next line), line ends
// of any system, a UTF-8 byte-order mark at the start. What cannot be read is
// left out: a line without "=", a heading without "]" and the lines under
// it, names of other characters than QSettings writes, a value whose quotes
// or escapes run past the end of the text.
Settings ReadSettingsText(std::string_view text);

// The INI text of the settings, lines ending in a line feed: keys of section
// "" first, then each section under its heading, one empty line between
// sections. ReadSettingsText gives the same settings back, and QSettings
// reads the same texts.
std::string SettingsText(const Settings& settings);

}  // namespace settings
