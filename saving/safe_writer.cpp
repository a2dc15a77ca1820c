#include "saving/safe_writer.h"

#include <cerrno>
#include <fstream>
#include <random>

namespace saving {
namespace {

#if defined(__cpp_lib_ios_noreplace)
constexpr std::ios::openmode kCreateNew = std::ios::noreplace;
#elif defined(__GLIBCXX__)
constexpr std::ios::openmode kCreateNew = std::ios::__noreplace;
#else
constexpr std::ios::openmode kCreateNew{};
#endif

std::error_code lastError() {
    const int error = errno;
    return error != 0 ? std::error_code(error, std::generic_category())
                      : std::make_error_code(std::errc::io_error);
}

std::filesystem::path temporaryPathBeside(const std::filesystem::path& target) {
    static std::mt19937_64 names{std::random_device{}()};
    const std::string name = ".toks-" + std::to_string(names() % 100000000u) + ".tmp";
    return target.parent_path() / name;
}

// Creates a file that did not exist before; keeps trying fresh names so a
// leftover of another run is never overwritten.
std::error_code createTemporary(const std::filesystem::path& target, std::ofstream& stream,
                                std::filesystem::path& temporary) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = temporaryPathBeside(target);
        if constexpr (kCreateNew == std::ios::openmode{}) {
            // Without an exclusive create, at least skip names in use.
            std::error_code ignored;
            if (std::filesystem::exists(temporary, ignored)) {
                continue;
            }
        }
        errno = 0;
        stream.open(temporary, std::ios::binary | std::ios::out | kCreateNew);
        if (stream.is_open()) {
            return {};
        }
        const std::error_code error = lastError();
        if (error != std::errc::file_exists) {
            return error;
        }
    }
    return std::make_error_code(std::errc::file_exists);
}

}  // namespace

std::filesystem::path TargetPath(const std::filesystem::path& chosen, std::string_view riffName,
                                 std::string_view extension) {
    std::u8string suffix = u8"(";
    suffix.append(riffName.begin(), riffName.end());
    suffix += u8")";
    suffix.append(extension.begin(), extension.end());
    std::filesystem::path target = chosen;
    target += std::filesystem::path(suffix);
    return target;
}

std::error_code WriteFileSafely(const std::filesystem::path& target,
                                std::span<const std::uint8_t> bytes) {
    std::ofstream stream;
    std::filesystem::path temporary;
    std::error_code error = createTemporary(target, stream, temporary);
    if (error) {
        return error;
    }

    errno = 0;
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    stream.flush();
    if (!stream) {
        error = lastError();
    }
    stream.close();
    if (!error && stream.fail()) {
        error = lastError();
    }
    if (!error) {
        std::filesystem::rename(temporary, target, error);
    }
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        // Renaming a file over a folder fails with a reason that differs
        // from system to system; name it the same everywhere.
        if (std::filesystem::is_directory(target, ignored)) {
            return std::make_error_code(std::errc::is_a_directory);
        }
    }
    return error;
}

}  // namespace saving
