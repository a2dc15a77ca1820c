#include "sound/synthesizer.h"

namespace sound {
namespace {

// Writes the fields of the file one after the other into bytes sized in
// advance.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    void Tag(const char (&tag)[5]) {
        for (int i = 0; i < 4; ++i) {
            bytes_[position_++] = static_cast<std::uint8_t>(tag[i]);
        }
    }
    void LittleEndian(std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes_[position_++] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }

private:
    std::vector<std::uint8_t>& bytes_;
    std::size_t position_ = 0;
};

}  // namespace

std::vector<std::uint8_t> WavFileBytes(const Audio& audio) {
    constexpr std::uint32_t kBytesPerSample = 2;
    constexpr std::uint32_t kBlockAlign = kChannels * kBytesPerSample;
    constexpr std::uint32_t kHeaderSize = 44;
    const std::size_t samples = audio.Frames() * kChannels;
    const auto dataSize = static_cast<std::uint32_t>(samples * kBytesPerSample);

    std::vector<std::uint8_t> bytes(kHeaderSize + dataSize);
    ByteWriter out(bytes);
    out.Tag("RIFF");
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
    for (std::size_t i = 0; i < samples; ++i) {
        out.LittleEndian(static_cast<std::uint16_t>(audio.samples[i]), 2);
    }
    return bytes;
}

}  // namespace sound
