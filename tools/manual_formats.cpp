// toks-manual-formats TEMPLATE OUTPUT: writes toks-cli's manual page with its
// words for the save formats taken from the formats table, so the page
// offers what toks-cli export does. Each line of the template that is a
// comment ".\" formats: PART" becomes that part; every other line is copied.
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/formats.h"

namespace {

using formats::EnglishList;
using formats::Format;
using formats::Words;

// The marker begins with a roff comment, so a template that is not yet filled in still formats. It
// must start its line, and all that follows the last space is the part's name, matched exactly.
constexpr std::string_view kMarker = ".\\\" formats: ";

// Text as roff reads it: backslashes escaped, and no line taken for a
// request.
std::string Roff(std::string_view text) {
    // Only the first character is checked, so the text must be a single line. The zero-width \&
    // also does no harm in mid-line: ".mid" becomes "\&.mid" and prints the same.
    std::string escaped = text.starts_with('.') || text.starts_with('\'') ? "\\&" : "";
    for (const char c : text) {
        escaped += c == '\\' ? std::string("\\e") : std::string(1, c);
    }
    return escaped;
}

// Changes an ASCII lowercase first letter only; empty text and any other first byte come back as
// they were.
std::string Capitalized(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

// This and its negation below are filters for Words, so the tempo part names each format on
// exactly one side.
bool TakesTempo(const Format& format) {
    return format.takesTempo;
}
bool KeepsItsTempo(const Format& format) {
    return !format.takesTempo;
}

std::string Ids() {
    std::string ids;
    // The spaces around the bar matter: they make each id and each bar a separate macro argument,
    // so the alternating .RB and .BR set "a | b" with bold ids and roman bars.
    for (const std::string& id : Words(&Format::id)) {
        ids += (ids.empty() ? "" : " | ") + id;
    }
    return ids;
}

// The part a marker names, or false for an unknown one.
bool WritePart(std::string_view part, std::ostream& out) {
    if (part == "name") {
        std::vector<std::string> names = Words(&Format::name);
        // WAV is not taken from the table, so it is added by hand.
        names.push_back("WAV");
        out << "toks-cli \\- invent guitar riffs and save them as "
            << Roff(EnglishList(names, "or")) << " files\n";
    } else if (part == "synopsis") {
        out << ".RB [ \\-\\-format \" \" " << Ids() << " ]\n";
    } else if (part == "option") {
        out << ".TP\n.BR \\-\\-format \" \" " << Ids() << "\n"
            << "(export only) The kind of file to write:\n.RS\n";
        // The default is recognised by address, so Default() must return a reference to an element
        // of All(), not to an equal copy. The .RS written above stays open until the .RE after the
        // loop.
        for (const Format& format : formats::All()) {
            out << ".TP\n"
                << (&format == &formats::Default()
                        ? ".BR " + std::string(format.id) + " \" (the default)\""
                        : ".B " + std::string(format.id))
                << '\n'
                << Roff(format.files) << ": each riff becomes\n"
                << ".IR PATH (Riff K )" << Roff(format.extension)
                << (format.manualDetail.empty() ? "." : ":") << '\n';
            if (!format.manualDetail.empty()) {
                out << Roff(format.manualDetail) << '\n';
            }
        }
        out << ".RE\n";
    } else if (part == "tempo") {
        const std::vector<std::string> keeping = Words(&Format::shortFiles, KeepsItsTempo);
        out << "(render, and export of "
            << Roff(EnglishList(Words(&Format::shortFiles, TakesTempo), "and"))
            << ") Quarter notes per minute, 30 to 300; 120 by default.";
        // With no such format the sentence would have no subject, so it is left out.
        if (!keeping.empty()) {
            out << ' ' << Roff(Capitalized(EnglishList(keeping, "and")))
                << " always keep 120 and refuse it.";
        }
        out << '\n';
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: toks-manual-formats TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "toks-manual-formats: cannot read " << argv[1] << '\n';
        return 1;
    }
    std::ofstream out(argv[2]);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.starts_with(kMarker)) {
            const std::string_view part = std::string_view(line).substr(kMarker.size());
            // OUTPUT is already partly written when a part is unknown, so success shows in the
            // exit status, not in the file's existence.
            if (!WritePart(part, out)) {
                std::cerr << argv[1] << ":" << number << ": unknown part \"" << part << "\"\n";
                return 1;
            }
        } else {
            out << line << '\n';
        }
    }
    // Closing flushes the buffer, so the check below catches a late write error as well as an
    // OUTPUT that never opened.
    out.close();
    if (!out) {
        std::cerr << "toks-manual-formats: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
