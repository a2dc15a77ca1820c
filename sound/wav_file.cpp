/*
 * Turns rendered audio into the bytes of a PCM WAV file, either whole in memory or in pieces
 * passed to a callback. Both ways share one header writer and one sample converter, so their
 * layout cannot drift apart. The header carries the data size and goes out first, so the frame
 * count must be known before any sample is mixed.
 */
#include "sound/synthesizer.h"

#include <algorithm>

namespace sound {
namespace {

// Writes the fields of the file one after the other into bytes sized in
// advance.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    // Takes a four-letter literal; the array's fifth element is the terminating null, which is
    // left out.
    void Tag(const char (&tag)[5]) {
        for (int i = 0; i < 4; ++i) {
            bytes_[position_++] = static_cast<std::uint8_t>(tag[i]);
        }
    }
    // Lowest byte first whatever the machine's own order: 44100 (0xAC44) in 4 bytes becomes 44 AC
    // 00 00.
    void LittleEndian(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes_[position_++] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }

private:
    std::vector<std::uint8_t>& bytes_;
    std::size_t position_ = 0;
};

constexpr std::uint32_t kBytesPerSample = 2;
constexpr std::uint32_t kHeaderSize = 44;

// The header of a file of `frames` frames; the samples follow it.
void WriteHeader(std::vector<std::uint8_t>& bytes, std::size_t frames) {
    constexpr std::uint32_t kBlockAlign = kChannels * kBytesPerSample;
    const auto dataSize = static_cast<std::uint32_t>(frames * kChannels * kBytesPerSample);
    ByteWriter out(bytes);
    out.Tag("RIFF");
    // The RIFF size leaves out the tag and the size field themselves, 8 bytes: one second of audio
    // has 176400 data bytes and gives 176436 here.
    out.LittleEndian(kHeaderSize - 8 + dataSize, 4);
    out.Tag("WAVE");
    out.Tag("fmt ");
    out.LittleEndian(16, 4);  // size of the PCM format chunk
    out.LittleEndian(1, 2);   // PCM
    out.LittleEndian(kChannels, 2);
    out.LittleEndian(kSampleRate, 4);
    out.LittleEndian(kSampleRate * kBlockAlign, 4);  // bytes per second
    out.LittleEndian(kBlockAlign, 2);
    out.LittleEndian(kBytesPerSample * 8, 2);
    out.Tag("data");
    out.LittleEndian(dataSize, 4);
}

void PutSamples(std::span<const std::int16_t> samples, std::uint8_t* out) {
    for (const std::int16_t sample : samples) {
        // Unsigned, so the shift works on the plain bit pattern: -2 becomes 0xFFFE and is written
        // FE FF.
        const auto value = static_cast<std::uint16_t>(sample);
        *out++ = static_cast<std::uint8_t>(value);
        *out++ = static_cast<std::uint8_t>(value >> 8);
    }
}

}  // namespace

std::vector<std::uint8_t> WavFileBytes(const Audio& audio) {
    std::vector<std::uint8_t> bytes(kHeaderSize + audio.samples.size() * kBytesPerSample);
    WriteHeader(bytes, audio.Frames());
    PutSamples(audio.samples, bytes.data() + kHeaderSize);
    return bytes;
}

std::error_code WriteWavFile(
    const PracticeTake& take,
    const std::function<std::error_code(std::span<const std::uint8_t>)>& write) {
    std::vector<std::uint8_t> header(kHeaderSize);
    WriteHeader(header, take.frames);
    if (const std::error_code error = write(header)) {
        return error;
    }
    // 32768 frames, 131072 bytes a piece. Both buffers are reused, so `write` must be done with
    // its span when it returns.
    constexpr std::size_t kPieceFrames = 1 << 15;
    std::vector<std::int16_t> samples(kPieceFrames * kChannels);
    std::vector<std::uint8_t> bytes(samples.size() * kBytesPerSample);
    for (std::size_t from = 0; from < take.frames; from += kPieceFrames) {
        // The last piece may be shorter: 40000 frames go out as 32768 and 7232.
        const std::size_t frames = std::min(kPieceFrames, take.frames - from);
        const std::span<std::int16_t> piece(samples.data(), frames * kChannels);
        take.Mix(from, piece);
        PutSamples(piece, bytes.data());
        if (const std::error_code error = write(
                std::span<const std::uint8_t>(bytes.data(), piece.size() * kBytesPerSample))) {
            return error;
        }
    }
    return {};
}

}  // namespace sound
