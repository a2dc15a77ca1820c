// The settings text, fed any bytes: whatever is read is written so that it
// reads back the same, and any text stored in it comes back exactly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    settings::Settings read = settings::ReadSettingsText(input);
    const std::string text = settings::SettingsText(read);
    FUZZ_CHECK(settings::ReadSettingsText(text) == read);
    FUZZ_CHECK(settings::SettingsText(settings::ReadSettingsText(text)) == text);
    for (const settings::Settings::Section& section : read.Sections()) {
        for (const settings::Settings::Entry& entry : section.entries) {
            static_cast<void>(read.Text(section.name, entry.key));
        }
    }

    // The input as the value of a setting, among the others.
    read.SetText("fuzz", "value", input);
    const settings::Settings again = settings::ReadSettingsText(settings::SettingsText(read));
    FUZZ_CHECK(again == read);
    FUZZ_CHECK(again.Text("fuzz", "value") == std::string(input));
    return 0;
}
