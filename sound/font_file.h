// A SoundFont opened once, checked, and read by FluidSynth through that open
// file only. FluidSynth's own loader would open the file again by its path,
// so a file swapped in meanwhile (an empty one, a cut copy, a pipe) would be
// read instead of the one checked, and crash or hang the render; through
// this, a swap gives the file that was checked or a clean error.
#pragma once

#include <fluidsynth.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace sound {

class FontFile {
public:
    // Opens the file and checks that it is a whole SoundFont (a RIFF file of
    // the form "sfbk", as long as its header says); throws SoundFontError,
    // naming the file, when it is missing, unreadable, a folder, no regular
    // file or no SoundFont.
    explicit FontFile(const std::filesystem::path& path);
    // The file is closed once FluidSynth has let go of it too.
    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    // The name to give fluid_synth_sfload: no file has it, so only the
    // loader below can open it, and it opens this file.
    const std::string& LoaderName() const { return loaderName_; }

    // A SoundFont loader that reads the files of FontFile objects by their
    // LoaderName, to add to a synth before its own loaders (the synth frees
    // it).
    static fluid_sfloader_t* NewLoader(fluid_settings_t* settings);

    struct Open;  // the open file, shared with FluidSynth's handles

private:
    std::shared_ptr<Open> file_;
    std::string loaderName_;
};

}  // namespace sound
