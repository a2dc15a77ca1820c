#include "settings/settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>

namespace settings {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isLineSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kWhitespace = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kWhitespace) - first + 1);
}

// A name as QSettings writes it: plain, or with its escapes ("%20" for a
// blank). Kept as it is and written back the same. A backslash (QSettings'
// "/" of a subgroup, which TOKS never writes) is not taken: before the "="
// it would escape it.
bool isStoredName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return IsPlainName(std::string_view(&c, 1)) || c == '%';
    });
}

// One line of an INI text as QSettings cuts it: from its first character
// that is not blank up to a line end or a ";" outside quotes. A backslash
// takes the next character with it, so a backslash before a line end goes
// on with the next line; quotes may hold line ends. Comment lines (";" first)
// are skipped.
struct Line {
    std::string_view text;
    std::size_t equals = std::string_view::npos;  // the first "=" outside quotes
};

class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}

    bool Next(Line& line) {
        const std::size_t end = text_.size();
        for (;;) {
            while (pos_ < end && isLineSpace(text_[pos_])) {
                ++pos_;
            }
            if (pos_ == end) {
                return false;
            }
            if (text_[pos_] != ';') {
                break;
            }
            while (pos_ < end && text_[pos_] != '\n' && text_[pos_] != '\r') {
                ++pos_;
            }
        }
        const std::size_t start = pos_;
        bool inQuotes = false;
        line.equals = std::string_view::npos;
        while (pos_ < end) {
            const char c = text_[pos_];
            if (!inQuotes && (c == '\n' || c == '\r' || c == ';')) {
                break;
            }
            ++pos_;
            if (c == '=' && !inQuotes && line.equals == std::string_view::npos) {
                line.equals = pos_ - 1 - start;
            } else if (c == '\\' && pos_ < end) {
                const char escaped = text_[pos_++];
                // A line end of two characters goes with the backslash whole.
                if (pos_ < end && ((escaped == '\n' && text_[pos_] == '\r') ||
                                   (escaped == '\r' && text_[pos_] == '\n'))) {
                    ++pos_;
                }
            } else if (c == '"') {
                inQuotes = !inQuotes;
            }
        }
        line.text = text_.substr(start, pos_ - start);
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Whether a value read from a line is read the same once written back as
// "key=value" and a line end: not when its quotes are left open or it ends
// in a backslash (the text it came from ended there), as the line end
// written after it would then belong to the value.
bool standsAlone(std::string_view stored) {
    std::string probe = "k=";
    probe += stored;
    probe += '\n';
    Lines lines(probe);
    Line line;
    return lines.Next(line) && line.text.size() == probe.size() - 1 && !lines.Next(line);
}

// A UTF-16 code unit of an escape as UTF-8; a lone surrogate, which no text
// can hold, as U+FFFD.
void appendCodeUnit(std::string& text, std::uint32_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        unit = 0xFFFD;
    }
    if (unit < 0x80) {
        text += static_cast<char>(unit);
    } else if (unit < 0x800) {
        text += static_cast<char>(0xC0 | (unit >> 6));
        text += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (unit >> 12));
        text += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

constexpr std::array<std::pair<char, char>, 11> kEscapes = {{{'a', '\a'},
                                                             {'b', '\b'},
                                                             {'f', '\f'},
                                                             {'n', '\n'},
                                                             {'r', '\r'},
                                                             {'t', '\t'},
                                                             {'v', '\v'},
                                                             {'"', '"'},
                                                             {'?', '?'},
                                                             {'\'', '\''},
                                                             {'\\', '\\'}}};

// The text of a stored value, as QSettings reads a string: blanks around it
// dropped unless quoted, escapes undone; nothing for a list (a comma outside
// quotes) or a value of another type.
std::optional<std::string> decodedValue(std::string_view stored) {
    std::string text;
    std::size_t i = 0;
    bool inQuotes = false;
    bool quoted = false;
    const auto skipBlanks = [&] {
        while (i < stored.size() && isBlank(stored[i])) {
            ++i;
        }
    };
    skipBlanks();
    // Blanks at the end are dropped, but not those an escape or quotes gave.
    std::size_t keptLength = 0;
    while (i < stored.size()) {
        const char c = stored[i];
        if (c == '\\') {
            if (++i == stored.size()) {
                break;
            }
            const char escaped = stored[i++];
            const auto simple =
                std::find_if(kEscapes.begin(), kEscapes.end(),
                             [escaped](const auto& e) { return e.first == escaped; });
            if (simple != kEscapes.end()) {
                text += simple->second;
            } else if (escaped == 'x' && i < stored.size() && isHexDigit(stored[i])) {
                std::uint32_t unit = 0;
                for (; i < stored.size() && isHexDigit(stored[i]); ++i) {
                    unit = ((unit << 4) | static_cast<std::uint32_t>(hexValue(stored[i]))) & 0xFFFF;
                }
                appendCodeUnit(text, unit);
            } else if (isOctalDigit(escaped)) {
                auto unit = static_cast<std::uint32_t>(escaped - '0');
                for (; i < stored.size() && isOctalDigit(stored[i]); ++i) {
                    unit = ((unit << 3) | static_cast<std::uint32_t>(stored[i] - '0')) & 0xFFFF;
                }
                appendCodeUnit(text, unit);
            } else if (escaped == '\n' || escaped == '\r') {
                // The value goes on with the next line.
                if (i < stored.size() && (stored[i] == '\n' || stored[i] == '\r') &&
                    stored[i] != escaped) {
                    ++i;
                }
            }
            // Any other escaped character is dropped, as QSettings drops it.
            keptLength = text.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                keptLength = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            return std::nullopt;
        } else {
            const std::size_t runEnd = stored.find_first_of("\\\",", i + 1);
            const std::size_t end = runEnd == std::string_view::npos ? stored.size() : runEnd;
            text.append(stored.substr(i, end - i));
            i = end;
        }
    }
    if (!quoted) {
        std::size_t length = text.size();
        while (length > keptLength && isBlank(text[length - 1])) {
            --length;
        }
        text.resize(length);
    }
    // QSettings writes a text beginning with "@" with one more, and values of
    // other types as "@Type(...)".
    if (text.starts_with("@@")) {
        return text.substr(1);
    }
    constexpr std::array<std::string_view, 6> kTypedForms = {
        "@ByteArray(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("};
    if (text == "@Invalid()" ||
        (text.ends_with(')') &&
         std::any_of(kTypedForms.begin(), kTypedForms.end(),
                     [&text](std::string_view form) { return text.starts_with(form); }))) {
        return std::nullopt;
    }
    return text;
}

std::string lowerHex(unsigned int value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return digits;
}

// A text as QSettings writes a string value: control characters, quotes
// and backslashes escaped, a hexadecimal digit right after a numeric escape
// escaped too (it would be read as part of it), quoted when it holds ";",
// "," or "=" or begins or ends with a blank.
std::string storedValue(std::string_view value) {
    std::string text = value.starts_with('@') ? "@" : "";
    text += value;
    std::string stored;
    bool needsQuotes = false;
    bool escapeNextHexDigit = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ';' || c == ',' || c == '=') {
            needsQuotes = true;
        }
        if (escapeNextHexDigit && isHexDigit(c)) {
            stored += "\\x" + lowerHex(byte);
            continue;
        }
        escapeNextHexDigit = false;
        const auto simple = std::find_if(kEscapes.begin(), kEscapes.end(),
                                         [c](const auto& e) { return e.second == c; });
        if (c == '\0') {
            stored += "\\0";
            escapeNextHexDigit = true;
        } else if (simple != kEscapes.end() && (byte < 0x20 || c == '"' || c == '\\')) {
            stored += '\\';
            stored += simple->first;
        } else if (byte < 0x20) {
            stored += "\\x" + lowerHex(byte);
            escapeNextHexDigit = true;
        } else {
            stored += c;
        }
    }
    if (needsQuotes || (!stored.empty() && (stored.front() == ' ' || stored.back() == ' '))) {
        stored = '"' + stored + '"';
    }
    return stored;
}

void appendEntries(std::string& text, const Settings::Section& section) {
    for (const Settings::Entry& entry : section.entries) {
        text += entry.key;
        text += '=';
        text += entry.stored;
        text += '\n';
    }
}

}  // namespace

bool IsPlainName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

std::optional<std::string> Settings::Text(std::string_view section, std::string_view key) const {
    for (const Section& each : sections_) {
        if (each.name != section) {
            continue;
        }
        for (const Entry& entry : each.entries) {
            if (entry.key == key) {
                return decodedValue(entry.stored);
            }
        }
    }
    return std::nullopt;
}

void Settings::SetText(std::string_view section, std::string_view key, std::string_view value) {
    if ((!section.empty() && !IsPlainName(section)) || !IsPlainName(key)) {
        throw std::invalid_argument("a setting's section and key are plain names");
    }
    Put(SectionNamed(section), key, storedValue(value));
}

Settings::Section& Settings::SectionNamed(std::string_view name) {
    const auto found =
        std::find_if(sections_.begin(), sections_.end(),
                     [name](const Section& section) { return section.name == name; });
    if (found != sections_.end()) {
        return *found;
    }
    // The keys before any heading come first in the text, so first here.
    return *sections_.insert(name.empty() ? sections_.begin() : sections_.end(),
                             Section{std::string(name), {}});
}

void Settings::Put(Section& section, std::string_view key, std::string stored) {
    const auto found = std::find_if(section.entries.begin(), section.entries.end(),
                                    [key](const Entry& entry) { return entry.key == key; });
    if (found != section.entries.end()) {
        found->stored = std::move(stored);
    } else {
        section.entries.push_back({std::string(key), std::move(stored)});
    }
}

Settings ReadSettingsText(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    Settings settings;
    std::string section;
    // Under a heading that cannot be read, its keys are not taken either.
    bool skipping = false;
    Lines lines(text);
    for (Line line; lines.Next(line);) {
        if (line.text.starts_with('[')) {
            const std::size_t close = line.text.find(']');
            const std::string_view name = close == std::string_view::npos
                                              ? std::string_view()
                                              : trimmed(line.text.substr(1, close - 1));
            skipping = !isStoredName(name);
            if (!skipping) {
                section = name;
                settings.SectionNamed(section);
            }
            continue;
        }
        if (skipping || line.equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trimmed(line.text.substr(0, line.equals));
        const std::string_view stored = line.text.substr(line.equals + 1);
        if (isStoredName(key) && standsAlone(stored)) {
            settings.Put(settings.SectionNamed(section), key, std::string(stored));
        }
    }
    return settings;
}

std::string SettingsText(const Settings& settings) {
    std::string text;
    for (const Settings::Section& section : settings.Sections()) {
        if (section.name.empty()) {
            appendEntries(text, section);
        }
    }
    for (const Settings::Section& section : settings.Sections()) {
        if (section.name.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += '\n';
        }
        text += '[' + section.name + "]\n";
        appendEntries(text, section);
    }
    return text;
}

}  // namespace settings
