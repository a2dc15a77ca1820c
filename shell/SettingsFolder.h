// Where the user's settings live: the folder the system gives programs for
// them, which earlier versions (through QSettings) used too. One source file
// per system defines it.
#pragma once

#include <filesystem>

// $XDG_CONFIG_HOME or ~/.config on Linux, the roaming application data
// folder (%APPDATA%) on Windows; empty when the system names none.
std::filesystem::path SystemSettingsFolder();
