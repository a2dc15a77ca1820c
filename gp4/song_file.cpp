/*
 * Turns a riff line into the bytes of a Guitar Pro 4 file: SongPartsOf chooses a header, encoded
 * measures and a trailer, and SongFileBytes joins them.
 */
#include "gp4/song_file.h"

#include "gp4/bars.h"
#include "gp4/byte_items.h"
#include "gp4/encoder.h"
#include "gp4/song_template.h"
#include "riffs/beats.h"

namespace gp4 {

SongParts SongPartsOf(std::string_view riffLine, const riffs::Tuning& tuning) {
    const riffs::RiffBeats riff = riffs::ReadRiff(riffLine, tuning);
    SongParts parts;
    if (riff.inBars) {
        const std::vector<Bar> bars = BarsOf(riff.beats);
        // The header states the number of measures, so it takes the count of the same bars that
        // are encoded next. The trailer stays empty here, as its two measures would exceed that
        // count.
        parts.header = HeaderForBars(static_cast<std::int32_t>(bars.size()), tuning);
        parts.measures = EncodeBars(bars, tuning);
        return parts;
    }
    parts.header = tuning == riffs::StandardTuning() ? HeaderTemplate() : HeaderFor(tuning);
    parts.measures = EncodeMeasure(riff.beats, tuning);
    parts.trailer = Trailer();
    return parts;
}

std::vector<std::uint8_t> SongFileBytes(std::string_view riffLine, const riffs::Tuning& tuning) {
    const SongParts parts = SongPartsOf(riffLine, tuning);
    std::vector<std::uint8_t> bytes = parts.header;
    bytes.reserve(parts.header.size() + parts.measures.size() + parts.trailer.size());
    for (const std::string& item : parts.measures) {
        bytes.push_back(ByteOfItem(item));
    }
    bytes.insert(bytes.end(), parts.trailer.begin(), parts.trailer.end());
    return bytes;
}

}  // namespace gp4
