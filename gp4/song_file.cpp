/*
 * Joins header, beat block and trailer in playing order, converting each decimal item of the
 * encoder to a byte.
 */
#include "gp4/song_file.h"

#include "gp4/byte_items.h"
#include "gp4/encoder.h"
#include "gp4/song_template.h"

namespace gp4 {

std::vector<std::uint8_t> SongFileBytes(std::string_view riffLine, const riffs::Tuning& tuning) {
    // A copy of the cached template, so appending below leaves the template unchanged.
    std::vector<std::uint8_t> bytes =
        tuning == riffs::StandardTuning() ? HeaderTemplate() : HeaderFor(tuning);
    for (const std::string& item : EncodeRiffLine(riffLine, tuning)) {
        bytes.push_back(ByteOfItem(item));
    }
    const std::vector<std::uint8_t>& trailer = Trailer();
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

}  // namespace gp4
