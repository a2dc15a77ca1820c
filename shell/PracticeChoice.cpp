/*
 * Carries the practice window's settings and drum feel to and from one section of the user
 * settings file as named text values, which the library's value functions turn into settings and
 * back.
 */
#include "shell/PracticeChoice.h"

#include "library/practice_values.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "shell/UserSettings.h"

namespace {

constexpr std::string_view kSection = "practice";
// Beside the library's names: the feel offered while the drums are off.
constexpr std::string_view kDrumFeelKey = "drum-feel";

}  // namespace

PracticeChoice LoadPracticeChoice() {
    PracticeChoice choice;
    const std::filesystem::path file = UserSettingsFile();
    settings::Settings stored;
    // With no file path, or when the read reports an error, the caller gets a default-constructed
    // choice and is told of no trouble.
    if (file.empty() || settings::ReadSettingsFile(file, stored)) {
        return choice;
    }
    library::SettingValues values;
    for (const settings::Settings::Section& section : stored.Sections()) {
        if (section.name != kSection) {
            continue;
        }
        // Every key with a text value is gathered, known here or not, so the drum feel's key also
        // reaches ApplyValues and is looked up separately below.
        for (const settings::Settings::Entry& entry : section.entries) {
            if (const std::optional<std::string> text = stored.Text(kSection, entry.key)) {
                values[entry.key] = *text;
            }
        }
    }
    choice.settings = library::ApplyValues(values);
    if (const auto feel = values.find(kDrumFeelKey); feel != values.end()) {
        choice.drumFeel = riffs::FindDrumFeel(feel->second);
    }
    return choice;
}

bool StorePracticeChoice(const PracticeChoice& choice, QString* problem) {
    const std::filesystem::path file = UserSettingsFile();
    bool readFailed = false;
    const std::error_code error = settings::UpdateSettingsFile(
        file,
        [&choice](settings::Settings& stored) {
            for (const auto& [name, value] : library::ValuesOf(choice.settings)) {
                stored.SetText(kSection, name, value);
            }
            // A null feel has no id to write, so its key is then left untouched.
            if (choice.drumFeel != nullptr) {
                stored.SetText(kSection, kDrumFeelKey, choice.drumFeel->id);
            }
        },
        &readFailed);
    // The message is written only on failure, so a caller may pass null and go by the result
    // alone.
    if (error && problem != nullptr) {
        *problem =
            ChoiceNotKeptMessage(QStringLiteral("Настройки практики"), file, error, readFailed);
    }
    return !error;
}
