/*
 * Asks Windows for the folder without checking that it exists; failure gives an empty path.
 */
#include <shlobj.h>
#include <windows.h>

#include "shell/SettingsFolder.h"

std::filesystem::path SystemSettingsFolder() {
    PWSTR path = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(
            ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path))) {
        folder = path;
    }
    ::CoTaskMemFree(path);
    return folder;
}
