#include "sound/font_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>

#include "sound/fluid_library.h"
#include "sound/font_reading.h"
#include "sound/synthesizer.h"

namespace sound {

struct FontFile::Open {
    int handle = -1;
    std::uint64_t size = 0;
    ~Open() {
        if (handle >= 0) {
            font_reading::Close(handle);
        }
    }

    // Reads exactly `count` bytes at `offset`.
    bool ReadAt(std::uint64_t offset, char* buffer, std::uint64_t count) {
        if (offset > size || count > size - offset) {
            return false;
        }
        return font_reading::ReadAt(handle, offset, buffer, count);
    }
};

namespace {

// The files FluidSynth may open, by their loader names.
std::mutex registryMutex;
std::map<std::string, std::weak_ptr<FontFile::Open>, std::less<>> registry;
std::atomic<std::uint64_t> nextNumber{1};

// A path no file can have: below a device on POSIX, and with characters
// Windows allows in no file name.
constexpr std::string_view kNamePrefix = "/dev/null/<toks-soundfont-";

// One of FluidSynth's handles: the shared file and where this handle is.
struct Handle {
    std::shared_ptr<FontFile::Open> file;
    std::uint64_t position = 0;
};

void* OpenByName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> lock(registryMutex);
    const auto found = registry.find(std::string_view(name));
    if (found == registry.end()) {
        return nullptr;
    }
    std::shared_ptr<FontFile::Open> file = found->second.lock();
    return file ? new Handle{std::move(file), 0} : nullptr;
}

int Read(void* buffer, fluid_long_long_t count, void* handle) {
    Handle& own = *static_cast<Handle*>(handle);
    if (count < 0 || !own.file->ReadAt(own.position, static_cast<char*>(buffer),
                                       static_cast<std::uint64_t>(count))) {
        return FLUID_FAILED;
    }
    own.position += static_cast<std::uint64_t>(count);
    return FLUID_OK;
}

int Seek(void* handle, fluid_long_long_t offset, int origin) {
    Handle& own = *static_cast<Handle*>(handle);
    const auto size = static_cast<fluid_long_long_t>(own.file->size);
    fluid_long_long_t base = 0;
    if (origin == SEEK_CUR) {
        base = static_cast<fluid_long_long_t>(own.position);
    } else if (origin == SEEK_END) {
        base = size;
    } else if (origin != SEEK_SET) {
        return FLUID_FAILED;
    }
    if (offset < -base || offset > size - base) {
        return FLUID_FAILED;
    }
    own.position = static_cast<std::uint64_t>(base + offset);
    return FLUID_OK;
}

fluid_long_long_t Tell(void* handle) {
    return static_cast<fluid_long_long_t>(static_cast<Handle*>(handle)->position);
}

int Close(void* handle) {
    delete static_cast<Handle*>(handle);
    return FLUID_OK;
}

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

[[noreturn]] void Fail(SoundFontError::Problem problem, const std::filesystem::path& path,
                       const std::string& why) {
    throw SoundFontError(problem,
                         "The SoundFont " + Quoted(path) + " could not be loaded: " + why + ".");
}

// Says what the path is when it could not be opened.
[[noreturn]] void FailToOpen(const std::filesystem::path& path, int reason) {
    using Problem = SoundFontError::Problem;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (reason == ELOOP || error == std::errc::too_many_symbolic_link_levels) {
        Fail(Problem::kNotLoaded, path, "its symbolic links lead round in a loop");
    }
    if (reason == ENOENT || status.type() == std::filesystem::file_type::not_found) {
        throw SoundFontError(Problem::kMissing,
                             "The SoundFont " + Quoted(path) + " does not exist.");
    }
    if (status.type() == std::filesystem::file_type::directory) {
        Fail(Problem::kNotLoaded, path, "it is a folder");
    }
    if (!error && status.type() != std::filesystem::file_type::regular) {
        Fail(Problem::kNotLoaded, path, "it is not a regular file (a pipe, a device or a socket)");
    }
    Fail(Problem::kNotLoaded, path, std::error_code(reason, std::generic_category()).message());
}

}  // namespace

FontFile::FontFile(const std::filesystem::path& path) : file_(std::make_shared<Open>()) {
    using Problem = SoundFontError::Problem;
    // Opened without waiting, and used only when it is a regular file once
    // open, so a pipe can never hold the render up.
    errno = 0;
    file_->handle = font_reading::Open(path);
    if (file_->handle < 0) {
        FailToOpen(path, errno != 0 ? errno : EIO);
    }
    font_reading::Kind kind = font_reading::Kind::kOther;
    if (!font_reading::Describe(file_->handle, kind, file_->size)) {
        Fail(Problem::kNotLoaded, path, std::error_code(errno, std::generic_category()).message());
    }
    if (kind == font_reading::Kind::kFolder) {
        Fail(Problem::kNotLoaded, path, "it is a folder");
    }
    if (kind != font_reading::Kind::kRegular) {
        Fail(Problem::kNotLoaded, path, "it is not a regular file (a pipe, a device or a socket)");
    }
    std::array<char, 12> header{};
    errno = 0;
    if (file_->size >= header.size() && !file_->ReadAt(0, header.data(), header.size())) {
        Fail(Problem::kNotLoaded, path,
             std::error_code(errno != 0 ? errno : EIO, std::generic_category()).message());
    }
    // A SoundFont is a RIFF file of the form "sfbk".
    if (file_->size < header.size() || std::string_view(header.data(), 4) != "RIFF" ||
        std::string_view(header.data() + 8, 4) != "sfbk") {
        throw SoundFontError(Problem::kNotASoundFont,
                             "The file " + Quoted(path) + " is not a SoundFont.");
    }
    const auto byte = [&header](std::size_t at) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(header[at]));
    };
    const std::uint64_t riffSize = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
    if (file_->size < riffSize + 8) {
        Fail(Problem::kNotLoaded, path, "it is cut short");
    }
    loaderName_ = std::string(kNamePrefix) + std::to_string(nextNumber++) + ">";
    const std::lock_guard<std::mutex> lock(registryMutex);
    registry.emplace(loaderName_, file_);
}

FontFile::~FontFile() {
    const std::lock_guard<std::mutex> lock(registryMutex);
    registry.erase(loaderName_);
}

fluid_sfloader_t* FontFile::NewLoader(fluid_settings_t* settings) {
    const fluid::Library& library = fluid::Load();
    fluid_sfloader_t* loader = library.new_fluid_defsfloader(settings);
    if (loader == nullptr) {
        throw std::bad_alloc();
    }
    library.fluid_sfloader_set_callbacks(loader, OpenByName, Read, Seek, Tell, Close);
    return loader;
}

}  // namespace sound
