#include "gp4/song_file.h"

#include "gp4/byte_items.h"
#include "gp4/encoder.h"
#include "gp4/song_template.h"

namespace gp4 {

std::vector<std::uint8_t> SongFileBytes(std::string_view riffLine) {
    std::vector<std::uint8_t> bytes = HeaderTemplate();
    for (const std::string& item : EncodeRiffLine(riffLine)) {
        bytes.push_back(ByteOfItem(item));
    }
    const std::vector<std::uint8_t>& trailer = Trailer();
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    return bytes;
}

}  // namespace gp4
