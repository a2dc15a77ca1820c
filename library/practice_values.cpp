/*
 * Turns practice settings into named texts and back. ValuesOf writes a text for each setting it
 * keeps; ApplyValues looks the same names up and replaces a field only when its text passes the
 * check for that field. Names it does not look up are ignored, so a set with fewer or more names
 * can still be applied. The two functions must agree on every name and spelling, or a setting is
 * silently lost on the way back.
 */
#include "library/practice_values.h"

#include <array>
#include <charconv>
#include <string>

namespace library {
namespace {

// Stands for a null drums pointer. It is compared before the ids are searched, so a drum feel with
// this id could never be read back.
constexpr std::string_view kNoDrums = "off";

std::string Switch(bool on) {
    return on ? "1" : "0";
}

// The mixer's names of a part, as the settings spell them.
std::string_view PartName(sound::Part part) {
    switch (part) {
        case sound::Part::kGuitar:
            return "guitar";
        case sound::Part::kBass:
            return "bass";
        case sound::Part::kDrums:
            return "drums";
        case sound::Part::kClick:
            return "click";
    }
    // Reached only by a value outside the cases above; the names built from it would then be
    // "-volume" and "-muted".
    return "";
}

// Used for both writing and reading, so the two cannot drift apart; kGuitar gives "guitar-volume".
std::string VolumeName(sound::Part part) {
    return std::string(PartName(part)) + "-volume";
}

std::string MutedName(sound::Part part) {
    return std::string(PartName(part)) + "-muted";
}

// True only when the whole text is one decimal number that fits an int: "120" passes, while "120
// ", "+120", "12x" and an empty text do not. On false, value may still have changed ("12x" leaves
// 12 in it), so callers pass a scratch variable and not the setting itself.
bool ReadNumber(const SettingValues& values, std::string_view name, int& value) {
    const auto found = values.find(name);
    if (found == values.end()) {
        return false;
    }
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Both bounds are allowed. A number outside them is dropped and not moved to the nearest bound:
// with 0 to 100, "101" leaves the old value and does not become 100.
void ReadInteger(const SettingValues& values, std::string_view name, int lowest, int highest,
                 int& into) {
    int value = 0;
    if (ReadNumber(values, name, value) && value >= lowest && value <= highest) {
        into = value;
    }
}

// Takes exactly the two texts that Switch writes; "true" or "01" leaves the setting alone.
void ReadSwitch(const SettingValues& values, std::string_view name, bool& into) {
    const auto found = values.find(name);
    if (found != values.end() && (found->second == "0" || found->second == "1")) {
        into = found->second == "1";
    }
}

}  // namespace

SettingValues ValuesOf(const sound::PracticeSettings& settings) {
    const sound::TrainerSettings& trainer = settings.trainerSettings;
    SettingValues values = {
        {"tempo", std::to_string(settings.tempo)},
        {"loop", Switch(settings.loop)},
        {"count-in", Switch(settings.countIn)},
        {"metronome", Switch(settings.metronome)},
        {"trainer", Switch(settings.trainer)},
        {"trainer-start", std::to_string(trainer.startTempo)},
        {"trainer-step", std::to_string(trainer.step)},
        {"trainer-passes", std::to_string(trainer.passesPerStep)},
        {"trainer-target", std::to_string(trainer.targetTempo)},
        {"count-in-bars", std::to_string(settings.countInBars)},
        {"clicks-per-beat", std::to_string(settings.clicksPerBeat)},
        {"drums",
         std::string(settings.backing.drums != nullptr ? settings.backing.drums->id : kNoDrums)},
        {"bass", Switch(settings.backing.bass)},
    };
    // Adds two entries for each part in kParts, the list ApplyValues also walks, so a part added
    // there is both written and read once PartName can name it.
    for (const sound::Part part : sound::kParts) {
        const sound::PartLevel& level = settings.mix.Of(part);
        values[VolumeName(part)] = std::to_string(level.volume);
        values[MutedName(part)] = Switch(level.muted);
    }
    return values;
}

// The settings come in by value, so the caller's own object stays untouched and the changed copy
// is returned.
sound::PracticeSettings ApplyValues(const SettingValues& values, sound::PracticeSettings settings) {
    sound::TrainerSettings& trainer = settings.trainerSettings;
    ReadInteger(values, "tempo", riffs::kSlowestTempo, riffs::kFastestTempo, settings.tempo);
    ReadSwitch(values, "loop", settings.loop);
    ReadSwitch(values, "count-in", settings.countIn);
    ReadSwitch(values, "metronome", settings.metronome);
    ReadSwitch(values, "trainer", settings.trainer);
    ReadInteger(values, "trainer-start", riffs::kSlowestTempo, riffs::kFastestTempo,
                trainer.startTempo);
    ReadInteger(values, "trainer-step", sound::kSmallestStep, sound::kLargestStep, trainer.step);
    ReadInteger(values, "trainer-passes", 1, sound::kMostPassesPerStep, trainer.passesPerStep);
    ReadInteger(values, "trainer-target", riffs::kSlowestTempo, riffs::kFastestTempo,
                trainer.targetTempo);
    ReadInteger(values, "count-in-bars", 1, sound::kMostCountInBars, settings.countInBars);
    // A range check would not do here: 3 lies between 1 and 4 but is not allowed.
    if (int clicks = 0; ReadNumber(values, "clicks-per-beat", clicks) &&
                        (clicks == 1 || clicks == 2 || clicks == 4)) {
        settings.clicksPerBeat = clicks;
    }
    // Three outcomes: "off" clears the pointer, a known id sets it, and an unknown id keeps the
    // drums the caller had.
    if (const auto drums = values.find("drums"); drums != values.end()) {
        if (drums->second == kNoDrums) {
            settings.backing.drums = nullptr;
        } else if (const riffs::DrumFeel* feel = riffs::FindDrumFeel(drums->second)) {
            settings.backing.drums = feel;
        }
    }
    ReadSwitch(values, "bass", settings.backing.bass);
    for (const sound::Part part : sound::kParts) {
        sound::PartLevel& level = settings.mix.Of(part);
        ReadInteger(values, VolumeName(part), 0, sound::kFullVolume, level.volume);
        ReadSwitch(values, MutedName(part), level.muted);
    }
    return settings;
}

}  // namespace library
