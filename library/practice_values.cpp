#include "library/practice_values.h"

#include <charconv>
#include <string>

namespace library {
namespace {

std::string Switch(bool on) {
    return on ? "1" : "0";
}

void ReadInteger(const SettingValues& values, std::string_view name, int lowest, int highest,
                 int& into) {
    const auto found = values.find(name);
    if (found == values.end()) {
        return;
    }
    const std::string& text = found->second;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size() && value >= lowest &&
        value <= highest) {
        into = value;
    }
}

void ReadSwitch(const SettingValues& values, std::string_view name, bool& into) {
    const auto found = values.find(name);
    if (found != values.end() && (found->second == "0" || found->second == "1")) {
        into = found->second == "1";
    }
}

}  // namespace

SettingValues ValuesOf(const sound::PracticeSettings& settings) {
    const sound::TrainerSettings& trainer = settings.trainerSettings;
    return {
        {"tempo", std::to_string(settings.tempo)},
        {"loop", Switch(settings.loop)},
        {"count-in", Switch(settings.countIn)},
        {"metronome", Switch(settings.metronome)},
        {"trainer", Switch(settings.trainer)},
        {"trainer-start", std::to_string(trainer.startTempo)},
        {"trainer-step", std::to_string(trainer.step)},
        {"trainer-passes", std::to_string(trainer.passesPerStep)},
        {"trainer-target", std::to_string(trainer.targetTempo)},
    };
}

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
    return settings;
}

}  // namespace library
