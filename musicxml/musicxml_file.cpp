#include "musicxml/musicxml_file.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstring>
#include <utility>

#include "riffs/general_midi.h"
#include "riffs/notation.h"

namespace musicxml {

namespace general_midi = riffs::general_midi;

namespace {

constexpr std::int64_t kTicksPerDivision = riffs::kTicksPerQuarter / kDivisionsPerQuarter;

struct Value {
    int length;
    int plainLength;
    std::string_view type;
};

// Longest first; a dotted value is its plain value and half as much again.
constexpr std::array<Value, 8> kValues = {{
    {16, 16, "whole"},
    {12, 8, "half"},
    {8, 8, "half"},
    {6, 4, "quarter"},
    {4, 4, "quarter"},
    {3, 2, "eighth"},
    {2, 2, "eighth"},
    {1, 1, "16th"},
}};

// A note as MusicXML writes it: a step, its alteration and an octave.
struct Pitch {
    char step;
    int alter;  // -1, 0 or 1
    int octave;
};

// A sounding key spelled as riff lines spell notes: with sharps.
Pitch PitchOf(int key) {
    static constexpr std::array<std::pair<char, int>, 12> kSpelling = {{
        {'C', 0},
        {'C', 1},
        {'D', 0},
        {'D', 1},
        {'E', 0},
        {'F', 0},
        {'F', 1},
        {'G', 0},
        {'G', 1},
        {'A', 0},
        {'A', 1},
        {'B', 0},
    }};
    const auto [step, alter] = kSpelling[static_cast<std::size_t>(key % 12)];
    return {step, alter, key / 12 - 1};
}

// The open note of a tuning's string (from the lowest), spelled as the
// tuning names it: E♭ standard's lowest string is E flat, not D sharp.
Pitch OpenStringPitch(const riffs::Tuning& tuning, int stringFromLowest) {
    const int key = tuning.openStrings[static_cast<std::size_t>(stringFromLowest)];
    const std::string_view name = riffs::OpenStringName(tuning, stringFromLowest);
    const int alter = name.size() < 2 ? 0 : name[1] == 'b' ? -1 : name[1] == '#' ? 1 : 0;
    // The octave is the natural note's: B flat 2 is B2 lowered.
    return {name[0], alter, (key - alter) / 12 - 1};
}

// Appends the code point `c` as UTF-8.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point at `text[i]`, advancing i past it; U+FFFD for a byte that
// starts no well-formed UTF-8 sequence (which is then skipped alone).
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, least = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

// Text as XML character data or an attribute value.
std::string Escaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = NextCodePoint(text, i);
        // What XML 1.0 admits: tab, line feed, carriage return and the rest
        // from U+0020, but the surrogates and U+FFFE/U+FFFF.
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
        if (!allowed) {
            c = 0xFFFD;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                AppendUtf8(out, c);
        }
    }
    return out;
}

// A beat as it is written: a rest, or a chord with its sounding keys and
// where the tuning plays them, root first, and how it is struck.
struct WrittenBeat {
    std::array<int, 3> keys{};
    std::array<int, 3> frets{};
    std::int64_t start = 0;  // in divisions from the riff's start
    std::int64_t length = 0;
    bool rest = false;
    bool accent = false;
    bool palmMute = false;
    // Where a palm-muted passage begins and ends: on its first chord, and
    // on its last, rests between its chords being part of it.
    bool palmMuteStarts = false;
    bool palmMuteEnds = false;
};

// MusicXML numbers strings from the highest: the root lies on the lowest of
// six, the fifth and the octave on the next two.
constexpr std::array<int, 3> kStringOfChordNote = {6, 5, 4};

// A beam's part at a note, as MusicXML names it.
enum class Beam { None, Begin, Continue, End, ForwardHook, BackwardHook };

constexpr std::string_view BeamText(Beam beam) {
    switch (beam) {
        case Beam::Begin:
            return "begin";
        case Beam::Continue:
            return "continue";
        case Beam::End:
            return "end";
        case Beam::ForwardHook:
            return "forward hook";
        case Beam::BackwardHook:
            return "backward hook";
        case Beam::None:
            break;
    }
    return {};
}

// A written note or rest in a bar, with its ties, and for a riff in bars
// its beams (the eighths' and the sixteenths') and where its marks go.
struct Event {
    const WrittenBeat* beat = nullptr;  // a chord; nullptr for a rest
    NoteValue value;
    bool tieFromBefore = false;
    bool tieToNext = false;
    std::array<Beam, 2> beams{Beam::None, Beam::None};
    bool struck = false;          // the chord's first note value, where it is struck
    bool palmMuteStarts = false;  // before it
    bool palmMuteEnds = false;    // after it

    bool IsRest() const { return beat == nullptr; }
};

// The score's text, one element to a line, indented two blanks a level.
// A score is tens of kilobytes of short lines, so every piece is appended
// to one buffer in place: no line, tag or number is a string of its own.
class ScoreWriter {
public:
    ScoreWriter(std::string_view name, int tempo, const riffs::Tuning& tuning)
        : name_(Escaped(name)), tempo_(tempo), tuning_(tuning) {}

    // A riff in bars has its eighths and sixteenths beamed by the beat; the
    // classic riffs' scores stay as they always were, without beams.
    std::vector<std::uint8_t> Write(const std::vector<WrittenBeat>& beats, bool inBars);

private:
    void Header();
    void Attributes();
    void Measure(int number, const std::vector<Event>& events, bool first, bool last);
    void Notes(const std::vector<Event>& events, int staff);
    void PalmMuteMark(bool starts);

    // Room for `size` more characters; each line makes room for all its
    // pieces at once, so copying a piece checks nothing.
    void Room(std::size_t size) {
        if (out_.size() - used_ < size) {
            out_.resize(std::max(2 * out_.size(), used_ + size));
        }
    }
    char* At() { return reinterpret_cast<char*>(out_.data()) + used_; }
    void Put(std::string_view piece) {
        std::memcpy(At(), piece.data(), piece.size());
        used_ += piece.size();
    }
    void Put(char c) { out_[used_++] = static_cast<std::uint8_t>(c); }
    static constexpr std::size_t kNumberRoom = 20;
    void Number(std::int64_t value) {
        used_ +=
            static_cast<std::size_t>(std::to_chars(At(), At() + kNumberRoom, value).ptr - At());
    }
    static constexpr std::string_view kBlanks = "                                ";
    std::size_t IndentSize() const {
        assert(depth_ >= 0 && static_cast<std::size_t>(depth_) * 2 <= kBlanks.size());
        return static_cast<std::size_t>(depth_) * 2;
    }
    void Indent() { Put(kBlanks.substr(0, IndentSize())); }

    void Line(std::string_view text) {
        Room(IndentSize() + text.size() + 1);
        Indent();
        Put(text);
        Put('\n');
    }
    // A line that opens an element with one numeric attribute:
    // `<tag name="value">`, the level within it one deeper.
    void OpenWith(std::string_view tagAndName, std::int64_t value) {
        Room(IndentSize() + tagAndName.size() + kNumberRoom + 6);
        Indent();
        Put('<');
        Put(tagAndName);
        Put("=\"");
        Number(value);
        Put("\">\n");
        ++depth_;
    }
    void Open(std::string_view tag) {
        Room(IndentSize() + tag.size() + 3);
        Indent();
        Put('<');
        Put(tag);
        Put(">\n");
        ++depth_;
    }
    void Close(std::string_view tag) {
        --depth_;
        Room(IndentSize() + tag.size() + 4);
        Indent();
        Put("</");
        Put(tag);
        Put(">\n");
    }
    // `<tag>text</tag>` on a line of its own, with room for `textRoom`.
    void ElementStart(std::string_view tag, std::size_t textRoom) {
        Room(IndentSize() + 2 * tag.size() + textRoom + 6);
        Indent();
        Put('<');
        Put(tag);
        Put('>');
    }
    void ElementEnd(std::string_view tag) {
        Put("</");
        Put(tag);
        Put(">\n");
    }
    void Element(std::string_view tag, std::string_view text) {
        ElementStart(tag, text.size());
        Put(text);
        ElementEnd(tag);
    }
    void Element(std::string_view tag, char text) { Element(tag, std::string_view(&text, 1)); }
    void Element(std::string_view tag, std::int64_t value) {
        ElementStart(tag, kNumberRoom);
        Number(value);
        ElementEnd(tag);
    }
    void Element(std::string_view tag, int value) { Element(tag, std::int64_t{value}); }
    // `<tag name="value">text</tag>` on a line of its own.
    void ElementWith(std::string_view tag, std::string_view name, std::int64_t value,
                     std::string_view text) {
        Room(IndentSize() + 2 * tag.size() + name.size() + kNumberRoom + text.size() + 10);
        Indent();
        Put('<');
        Put(tag);
        Put(' ');
        Put(name);
        Put("=\"");
        Number(value);
        Put("\">");
        Put(text);
        ElementEnd(tag);
    }

    // The file's bytes, written in place: no copy is made of them after.
    std::vector<std::uint8_t> out_;
    std::size_t used_ = 0;
    int depth_ = 0;
    std::string name_;
    int tempo_;
    const riffs::Tuning& tuning_;
};

// The beams of a bar's notes, a beat's worth at most under one beam, as
// scores group eighths and sixteenths in 4/4: each run of chords shorter
// than a quarter within one beat, no rest between them, is beamed; within
// it each run of sixteenths has a second beam, a lone sixteenth a hook
// towards the note it goes with.
void BeamByTheBeat(std::vector<Event>& events) {
    const auto beamed = [](const Event& event) {
        return !event.IsRest() && event.value.length < kDivisionsPerQuarter;
    };
    const auto beatOf = [](const Event& event) { return event.value.start / kDivisionsPerQuarter; };
    for (std::size_t first = 0; first < events.size();) {
        std::size_t end = first + 1;
        if (beamed(events[first])) {
            while (end < events.size() && beamed(events[end]) &&
                   beatOf(events[end]) == beatOf(events[first])) {
                ++end;
            }
        }
        if (end - first > 1) {
            for (std::size_t i = first; i < end; ++i) {
                events[i].beams[0] = i == first     ? Beam::Begin
                                     : i + 1 == end ? Beam::End
                                                    : Beam::Continue;
            }
            const auto sixteenth = [&](std::size_t i) {
                return i >= first && i < end && events[i].value.length == 1;
            };
            for (std::size_t i = first; i < end; ++i) {
                if (!sixteenth(i)) {
                    continue;
                }
                const bool before = i > first && sixteenth(i - 1);
                const bool after = sixteenth(i + 1);
                events[i].beams[1] = before && after ? Beam::Continue
                                     : after         ? Beam::Begin
                                     : before        ? Beam::End
                                     : i == first    ? Beam::ForwardHook
                                                     : Beam::BackwardHook;
            }
        }
        first = end;
    }
}

std::vector<std::uint8_t> ScoreWriter::Write(const std::vector<WrittenBeat>& beats, bool inBars) {
    // About 3.5 kB a beat and 2.5 kB besides: one allocation for most riffs.
    out_.resize(2560 + 3584 * beats.size());
    Header();
    const std::int64_t end = beats.empty() ? 0 : beats.back().start + beats.back().length;
    const std::int64_t bars =
        std::max<std::int64_t>(1, (end + kDivisionsPerBar - 1) / kDivisionsPerBar);

    Line("<part id=\"P1\">");
    ++depth_;
    auto next = beats.begin();
    std::vector<Event> events;
    for (std::int64_t bar = 0; bar < bars; ++bar) {
        const std::int64_t barStart = bar * kDivisionsPerBar;
        const std::int64_t barEnd = barStart + kDivisionsPerBar;
        events.clear();
        // Silence is written bar by bar as rests of the fewest values, the
        // line's rests and the fill after its end alike.
        std::int64_t silentFrom = barStart;
        const auto rest = [&](std::int64_t until) {
            if (silentFrom < until) {
                for (const NoteValue& value :
                     WrittenValues(static_cast<int>(silentFrom - barStart),
                                   static_cast<int>(until - silentFrom), inBars)) {
                    events.push_back({nullptr, value});
                }
            }
        };
        // The chords sounding in this bar, each cut at its edges.
        for (auto beat = next; beat != beats.end() && beat->start < barEnd; ++beat) {
            const std::int64_t from = std::max(beat->start, barStart);
            const std::int64_t to = std::min(beat->start + beat->length, barEnd);
            if (beat->rest) {
                continue;
            }
            rest(from);
            const std::vector<NoteValue> values = WrittenValues(
                static_cast<int>(from - barStart), static_cast<int>(to - from), inBars);
            for (std::size_t i = 0; i < values.size(); ++i) {
                Event event{&*beat, values[i]};
                event.tieFromBefore = i > 0 || beat->start < barStart;
                event.tieToNext = i + 1 < values.size() || beat->start + beat->length > barEnd;
                event.struck = !event.tieFromBefore;
                event.palmMuteStarts = event.struck && beat->palmMuteStarts;
                event.palmMuteEnds = !event.tieToNext && beat->palmMuteEnds;
                events.push_back(event);
            }
            silentFrom = to;
        }
        while (next != beats.end() && next->start + next->length <= barEnd) {
            ++next;
        }
        // The rests up to the bar's end, filling the last bar, or the whole
        // bar of an empty riff.
        rest(barEnd);
        if (inBars) {
            BeamByTheBeat(events);
        }
        Measure(static_cast<int>(bar + 1), events, bar == 0, bar + 1 == bars);
    }
    --depth_;
    Line("</part>");
    --depth_;
    Line("</score-partwise>");
    out_.resize(used_);
    return std::move(out_);
}

void ScoreWriter::Header() {
    Line("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>");
    Line(
        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
        "\"http://www.musicxml.org/dtds/partwise.dtd\">");
    Line("<score-partwise version=\"4.0\">");
    ++depth_;
    Open("work");
    Element("work-title", name_);
    Close("work");
    Open("identification");
    Open("encoding");
    Element("software", "TOKS");
    Close("encoding");
    Close("identification");
    Open("part-list");
    Line("<score-part id=\"P1\">");
    ++depth_;
    Element("part-name", name_);
    Line("<score-instrument id=\"P1-I1\">");
    ++depth_;
    Element("instrument-name", "Overdriven Guitar");
    Close("score-instrument");
    Line("<midi-instrument id=\"P1-I1\">");
    ++depth_;
    Element("midi-channel", general_midi::kGuitarChannel + 1);
    // MusicXML counts programs and channels from 1.
    Element("midi-program", general_midi::kOverdrivenGuitar + 1);
    Close("midi-instrument");
    Close("score-part");
    Close("part-list");
}

void ScoreWriter::Attributes() {
    Open("attributes");
    Element("divisions", kDivisionsPerQuarter);
    // No key signature: every sharp is written where it sounds.
    Open("key");
    Element("fifths", 0);
    Close("key");
    Open("time");
    Element("beats", 4);
    Element("beat-type", 4);
    Close("time");
    Element("staves", 2);
    // The guitar sounds an octave below the treble clef; the clef says so
    // and the pitches are those heard.
    Line("<clef number=\"1\">");
    ++depth_;
    Element("sign", "G");
    Element("line", 2);
    Element("clef-octave-change", -1);
    Close("clef");
    Line("<clef number=\"2\">");
    ++depth_;
    Element("sign", "TAB");
    Element("line", 5);
    Close("clef");
    Line("<staff-details number=\"2\">");
    ++depth_;
    // The tab staff shows the notation staff's music again: MusicXML calls
    // it an alternate staff, which a reader shows and does not play, so
    // each chord sounds once.
    Element("staff-type", "alternate");
    Element("staff-lines", 6);
    // Staff lines count from the bottom, the lowest string.
    for (int line = 1; line <= 6; ++line) {
        const Pitch open = OpenStringPitch(tuning_, line - 1);
        OpenWith("staff-tuning line", line);
        Element("tuning-step", open.step);
        if (open.alter != 0) {
            Element("tuning-alter", open.alter);
        }
        Element("tuning-octave", open.octave);
        Close("staff-tuning");
    }
    Close("staff-details");
    Close("attributes");
}

void ScoreWriter::Measure(int number, const std::vector<Event>& events, bool first, bool last) {
    OpenWith("measure number", number);
    if (first) {
        Attributes();
        Line("<direction placement=\"above\">");
        ++depth_;
        Open("direction-type");
        Open("metronome");
        Element("beat-unit", "quarter");
        Element("per-minute", tempo_);
        Close("metronome");
        Close("direction-type");
        Element("staff", 1);
        Room(IndentSize() + kNumberRoom + 16);
        Indent();
        Put("<sound tempo=\"");
        Number(tempo_);
        Put("\"/>\n");
        Close("direction");
    }
    Notes(events, 1);
    Open("backup");
    Element("duration", kDivisionsPerBar);
    Close("backup");
    Notes(events, 2);
    if (last) {
        Line("<barline location=\"right\">");
        ++depth_;
        Element("bar-style", "light-heavy");
        Close("barline");
    }
    Close("measure");
}

// "P.M." and a dashed line from a palm-muted passage's first chord to the
// end of its last, as guitar scores mark palm muting (MusicXML has no
// element of its own for it): once, over the tab staff, between it and the
// notation, as guitarists look for it.
void ScoreWriter::PalmMuteMark(bool starts) {
    Line("<direction placement=\"above\">");
    ++depth_;
    if (starts) {
        Open("direction-type");
        Element("words", "P.M.");
        Close("direction-type");
    }
    Open("direction-type");
    Line(starts ? "<dashes type=\"start\" number=\"1\"/>" : "<dashes type=\"stop\" number=\"1\"/>");
    Close("direction-type");
    Element("staff", 2);
    Close("direction");
}

void ScoreWriter::Notes(const std::vector<Event>& events, int staff) {
    // The notation staff takes voice 1, the tab staff voice 5, as notation
    // programs number the voices of a part's second staff.
    const int voice = staff == 1 ? 1 : 5;
    // The sharps and naturals written so far in the bar, by step and
    // octave: a written sharp holds to the bar's end.
    constexpr int kOctaves = 11;
    std::array<std::array<int, kOctaves>, 'G' - 'A' + 1> alterInBar{};
    for (const Event& event : events) {
        const auto valueElements = [&] {
            Element("voice", voice);
            Element("type", event.value.type);
            if (event.value.dotted) {
                Line("<dot/>");
            }
        };
        if (event.IsRest()) {
            Open("note");
            Line("<rest/>");
            Element("duration", event.value.length);
            valueElements();
            Element("staff", staff);
            Close("note");
            continue;
        }
        if (event.palmMuteStarts && staff == 2) {
            PalmMuteMark(true);
        }
        const WrittenBeat& chord = *event.beat;
        for (std::size_t n = 0; n < chord.keys.size(); ++n) {
            const Pitch pitch = PitchOf(chord.keys[n]);
            Open("note");
            if (n > 0) {
                Line("<chord/>");
            }
            Open("pitch");
            Element("step", pitch.step);
            if (pitch.alter != 0) {
                Element("alter", pitch.alter);
            }
            Element("octave", pitch.octave);
            Close("pitch");
            Element("duration", event.value.length);
            if (event.tieFromBefore) {
                Line("<tie type=\"stop\"/>");
            }
            if (event.tieToNext) {
                Line("<tie type=\"start\"/>");
            }
            valueElements();
            if (staff == 1) {
                int& current =
                    alterInBar[static_cast<std::size_t>(pitch.step - 'A')]
                              [static_cast<std::size_t>(std::clamp(pitch.octave, 0, kOctaves - 1))];
                // A note tied over a bar line keeps its accidental unwritten,
                // but holds it for that note's place in the new bar.
                if (current != pitch.alter && !event.tieFromBefore) {
                    Element("accidental", pitch.alter != 0 ? "sharp" : "natural");
                }
                current = pitch.alter;
            }
            Element("staff", staff);
            // A chord's beams, and its accent, go with its first note.
            if (n == 0) {
                for (std::size_t level = 0; level < event.beams.size(); ++level) {
                    if (event.beams[level] != Beam::None) {
                        ElementWith("beam", "number", static_cast<std::int64_t>(level + 1),
                                    BeamText(event.beams[level]));
                    }
                }
            }
            const bool accent = n == 0 && event.struck && chord.accent;
            if (event.tieFromBefore || event.tieToNext || accent || staff == 2) {
                Open("notations");
                if (event.tieFromBefore) {
                    Line("<tied type=\"stop\"/>");
                }
                if (event.tieToNext) {
                    Line("<tied type=\"start\"/>");
                }
                if (accent) {
                    Open("articulations");
                    Line("<accent/>");
                    Close("articulations");
                }
                if (staff == 2) {
                    Open("technical");
                    Element("string", kStringOfChordNote[n]);
                    Element("fret", chord.frets[n]);
                    Close("technical");
                }
                Close("notations");
            }
            // Palm muting as a player plays it, for programs that play the
            // score.
            if (chord.palmMute) {
                Open("play");
                Element("mute", "palm");
                Close("play");
            }
            Close("note");
        }
        if (event.palmMuteEnds && staff == 2) {
            PalmMuteMark(false);
        }
    }
}

}  // namespace

std::vector<NoteValue> WrittenValues(int start, int length, bool wholeWithinABeat) {
    assert(start >= 0 && length > 0 && start + length <= kDivisionsPerBar);
    std::vector<NoteValue> values;
    while (length > 0) {
        for (const Value& value : kValues) {
            const bool dotted = value.length != value.plainLength;
            const int alignment = dotted ? 2 * value.plainLength : value.plainLength;
            const bool withinABeat =
                wholeWithinABeat &&
                start / kDivisionsPerQuarter == (start + value.length - 1) / kDivisionsPerQuarter;
            if (value.length <= length && (start % alignment == 0 || withinABeat)) {
                values.push_back({start, value.length, value.type, dotted});
                start += value.length;
                length -= value.length;
                break;
            }
        }
    }
    return values;
}

std::vector<std::uint8_t> MusicXmlFileBytesOfLine(std::string_view riffLine, int tempo,
                                                  const riffs::Tuning& tuning) {
    const riffs::RiffBeats riff = riffs::ReadRiff(riffLine, tuning);
    std::vector<WrittenBeat> beats;
    beats.reserve(riff.beats.size());
    std::int64_t at = 0;
    for (const riffs::Beat& beat : riff.beats) {
        WrittenBeat written;
        if (!beat.rest) {
            written.keys = riffs::PowerChordKeys(tuning, beat.fret);
            written.frets = riffs::PowerChordFrets(tuning, beat.fret);
        }
        written.start = at;
        written.length = beat.ticks / kTicksPerDivision;
        written.rest = beat.rest;
        written.accent = beat.accent;
        written.palmMute = beat.palmMute;
        at += written.length;
        beats.push_back(written);
    }
    // A palm-muted passage runs from a muted chord over the rests after it
    // while the next chord is muted too.
    WrittenBeat* lastMuted = nullptr;
    for (WrittenBeat& beat : beats) {
        if (beat.rest) {
            continue;
        }
        if (beat.palmMute) {
            beat.palmMuteStarts = lastMuted == nullptr;
            lastMuted = &beat;
        } else if (lastMuted != nullptr) {
            lastMuted->palmMuteEnds = true;
            lastMuted = nullptr;
        }
    }
    if (lastMuted != nullptr) {
        lastMuted->palmMuteEnds = true;
    }
    return ScoreWriter(riffs::RiffNameOf(std::string(riffLine)), tempo, tuning)
        .Write(beats, riff.inBars);
}

std::string ScoreOfLine(std::string_view riffLine, int tempo, const riffs::Tuning& tuning) {
    const std::vector<std::uint8_t> bytes = MusicXmlFileBytesOfLine(riffLine, tempo, tuning);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace musicxml
