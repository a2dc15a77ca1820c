/*
 * Rewrites a SoundFont 2 image in memory so that it holds just the requested presets and what they
 * reach. Control runs downward first: presets give the keys each instrument must answer,
 * instrument zones give the samples, and stereo links add their partners. The new lists are then
 * built upward, samples before instruments before presets, because each level's targets are
 * renumbered through the map the level below has filled. Small helpers turn the RIFF bytes into
 * chunk views, fixed-size records and zones, and back again. Input that breaks the expected
 * structure ends in a SoundFontFormatError.
 */
#include "tools/soundfont_subset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace sound {

namespace {

// The generators that end a zone by naming what it plays, and the key range.
constexpr std::uint16_t kInstrumentGenerator = 41;
constexpr std::uint16_t kKeyRangeGenerator = 43;
constexpr std::uint16_t kSampleIdGenerator = 53;
// Zero sample points a sample is followed by, as the format asks.
constexpr std::uint32_t kSamplePadding = 46;

// Reads two bytes, low byte first, whatever the host's byte order or the pointer's alignment: 0x34
// 0x12 gives 0x1234.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    // Each byte is widened before its shift, since a byte promoted to int and shifted by 24 could
    // reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// The inverse of U16: stores the low 16 bits of v, low byte first.
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// A view of one chunk that owns nothing: id and data point into the font's buffer, which must
// outlive it. The size leaves out the eight header bytes and any pad byte.
struct Chunk {
    std::string_view id;
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
};

// The chunks in [data, data + size), each padded to an even length.
std::vector<Chunk> ChunksIn(const std::uint8_t* data, std::size_t size) {
    std::vector<Chunk> chunks;
    std::size_t at = 0;
    // Fewer than eight bytes left over cannot hold a chunk header and are ignored.
    while (at + 8 <= size) {
        const std::uint32_t length = U32(data + at + 4);
        // The loop condition keeps this subtraction from wrapping, and comparing against what is
        // left avoids a sum that could overflow.
        if (length > size - at - 8) {
            throw SoundFontFormatError("a chunk runs past the end of its list");
        }
        chunks.push_back(
            {std::string_view(reinterpret_cast<const char*>(data + at), 4), data + at + 8, length});
        // The stored length leaves out the pad byte, so an odd chunk needs one more step: a length
        // of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return chunks;
}

// Returns the first chunk with this id, or null if there is none. The pointer goes into `chunks`,
// so that vector must stay alive and unchanged while it is used.
const Chunk* Find(const std::vector<Chunk>& chunks, std::string_view id) {
    for (const Chunk& chunk : chunks) {
        if (chunk.id == id) {
            return &chunk;
        }
    }
    return nullptr;
}

// A LIST chunk of the given type among `chunks`, as its subchunks.
std::vector<Chunk> List(const std::vector<Chunk>& chunks, std::string_view type) {
    for (const Chunk& chunk : chunks) {
        if (chunk.id == "LIST" && chunk.size >= 4 &&
            std::string_view(reinterpret_cast<const char*>(chunk.data), 4) == type) {
            // A LIST's data starts with its four-byte type, which is not a chunk itself and has to
            // be skipped before the subchunks are read.
            return ChunksIn(chunk.data + 4, chunk.size - 4);
        }
    }
    throw SoundFontFormatError("no LIST " + std::string(type) + " chunk");
}

// A hydra list as records of a fixed size, the terminal record included.
template <std::size_t N>
std::vector<std::array<std::uint8_t, N>> Records(const std::vector<Chunk>& pdta,
                                                 std::string_view id) {
    const Chunk* chunk = Find(pdta, id);
    // At least one record is required because the last one is the terminal record, whose indices
    // mark where the item before it ends.
    if (chunk == nullptr || chunk->size % N != 0 || chunk->size < N) {
        throw SoundFontFormatError("the " + std::string(id) + " list is missing or malformed");
    }
    std::vector<std::array<std::uint8_t, N>> records(chunk->size / N);
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::memcpy(records[i].data(), chunk->data + i * N, N);
    }
    return records;
}

// Writes id, size and body, then a zero byte if the body is odd. The size does not count that pad:
// a 5-byte body is stored with size 5 and takes 14 bytes in all. ChunksIn steps over it in the
// same way.
void AppendChunk(std::vector<std::uint8_t>& out, std::string_view id,
                 const std::vector<std::uint8_t>& body) {
    out.insert(out.end(), id.begin(), id.end());
    std::uint8_t size[4];
    Put32(size, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), size, size + 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) {
        out.push_back(0);
    }
}

// Builds what goes inside a LIST chunk: the type, then the subchunks in the given order. The
// caller wraps it with AppendChunk, so the type's four bytes count towards the LIST's size, as
// List expects.
std::vector<std::uint8_t> ListBody(
    std::string_view type,
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks) {
    std::vector<std::uint8_t> body(type.begin(), type.end());
    for (const auto& [id, bytes] : chunks) {
        AppendChunk(body, id, bytes);
    }
    return body;
}

template <std::size_t N>
std::vector<std::uint8_t> Join(const std::vector<std::array<std::uint8_t, N>>& records) {
    std::vector<std::uint8_t> bytes;
    for (const auto& record : records) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

using Gen = std::array<std::uint8_t, 4>;
using Mod = std::array<std::uint8_t, 10>;
using Bag = std::array<std::uint8_t, 4>;

// One zone of a preset or an instrument: its generators and modulators.
struct Zone {
    std::vector<Gen> gens;
    std::vector<Mod> mods;

    // What the zone plays (instrument or sample), if it names one last.
    std::optional<std::uint16_t> Target(std::uint16_t generator) const {
        // Just the last generator is looked at; a zone that ends with any other one counts as
        // naming no target.
        if (!gens.empty() && U16(gens.back().data()) == generator) {
            return U16(gens.back().data() + 2);
        }
        return std::nullopt;
    }
    // The keys it answers: its key range, or all.
    std::set<int> Keys() const {
        int low = 0;
        int high = 127;
        for (const Gen& gen : gens) {
            if (U16(gen.data()) == kKeyRangeGenerator) {
                // The range is packed into the amount's two bytes, low key first: bytes 36 and 38
                // give keys 36, 37 and 38. If a zone has several ranges the last wins, and a low
                // above the high gives an empty set, so a zone naming a target is then dropped by
                // Kept.
                low = gen[2];
                high = gen[3];
            }
        }
        std::set<int> keys;
        for (int key = low; key <= high; ++key) {
            keys.insert(key);
        }
        return keys;
    }
};

// The zones of item `index` of a header list whose bag index sits at
// `bagField` of each record.
template <std::size_t N>
std::vector<Zone> ZonesOf(const std::vector<std::array<std::uint8_t, N>>& headers,
                          std::size_t index, std::size_t bagField, const std::vector<Bag>& bags,
                          const std::vector<Gen>& gens, const std::vector<Mod>& mods) {
    // An item's zones run from its own bag index up to the next record's, so `index` must not be
    // the terminal record. With bag indices 3 and 5 the zones are bags 3 and 4.
    const std::uint16_t first = U16(headers[index].data() + bagField);
    const std::uint16_t last = U16(headers[index + 1].data() + bagField);
    // Since `last` is a valid bag, reading bag b + 1 below stays inside the list for every b
    // before it.
    if (first > last || last >= bags.size()) {
        throw SoundFontFormatError("a zone list is out of order");
    }
    std::vector<Zone> zones;
    for (std::uint16_t b = first; b < last; ++b) {
        const std::uint16_t g0 = U16(bags[b].data());
        const std::uint16_t g1 = U16(bags[b + 1u].data());
        const std::uint16_t m0 = U16(bags[b].data() + 2);
        const std::uint16_t m1 = U16(bags[b + 1u].data() + 2);
        // A bag stores where its generators and modulators start, and the next bag's starts are
        // its ends. Requiring the ends to be below the list sizes keeps the terminal records out
        // of the zones.
        if (g0 > g1 || g1 >= gens.size() || m0 > m1 || m1 >= mods.size()) {
            throw SoundFontFormatError("a zone's generators or modulators are out of order");
        }
        zones.push_back(
            {{gens.begin() + g0, gens.begin() + g1}, {mods.begin() + m0, mods.begin() + m1}});
    }
    return zones;
}

// Keys both in `a` and `b`.
std::set<int> Both(const std::set<int>& a, const std::set<int>& b) {
    std::set<int> both;
    // set_intersection needs both inputs sorted, which std::set provides; its output is ascending
    // too, so inserting at the end is cheap.
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(both, both.end()));
    return both;
}

// Appends the kept zones to the new lists, each zone's target renumbered.
struct ZoneWriter {
    std::vector<Bag> bags;
    std::vector<Gen> gens;
    std::vector<Mod> mods;

    void Add(const Zone& zone, std::uint16_t targetGenerator,
             const std::map<std::uint16_t, std::uint16_t>& renumbered) {
        Bag bag{};
        // The bag records the list sizes before this zone's entries are appended, as those are its
        // start positions. With 7 generators and 2 modulators already written it holds 7 and 2;
        // the next bag, or the one from Finish, marks its end.
        Put16(bag.data(), static_cast<std::uint32_t>(gens.size()));
        Put16(bag.data() + 2, static_cast<std::uint32_t>(mods.size()));
        bags.push_back(bag);
        for (Gen gen : zone.gens) {
            if (U16(gen.data()) == targetGenerator) {
                // `at` throws if the old number is not in the map, so the map must be complete for
                // the kept zones before Add is called.
                Put16(gen.data() + 2, renumbered.at(U16(gen.data() + 2)));
            }
            gens.push_back(gen);
        }
        mods.insert(mods.end(), zone.mods.begin(), zone.mods.end());
    }
    // The terminal records.
    void Finish() {
        // Call this once, after the last Add: the extra bag closes the last zone. The terminal
        // header must take bags.size() before this call, so that it points at this very bag.
        Bag bag{};
        Put16(bag.data(), static_cast<std::uint32_t>(gens.size()));
        Put16(bag.data() + 2, static_cast<std::uint32_t>(mods.size()));
        bags.push_back(bag);
        gens.push_back(Gen{});
        mods.push_back(Mod{});
    }
};

// Whether zone i of `zones` is kept for `keys`: a global zone (the first,
// naming no target) always, a zone naming its target when it answers one of
// the keys; others are ignored by players and dropped.
bool Kept(const std::vector<Zone>& zones, std::size_t i, std::uint16_t targetGenerator,
          const std::set<int>& keys) {
    if (!zones[i].Target(targetGenerator)) {
        return i == 0;
    }
    return !Both(zones[i].Keys(), keys).empty();
}

}  // namespace

std::vector<std::uint8_t> SoundFontSubset(const std::vector<std::uint8_t>& font,
                                          const std::vector<PresetToKeep>& keep,
                                          const std::string& comment) {
    // The size is tested first, so the two comparisons stay inside the buffer.
    if (font.size() < 12 || std::memcmp(font.data(), "RIFF", 4) != 0 ||
        std::memcmp(font.data() + 8, "sfbk", 4) != 0) {
        throw SoundFontFormatError("not a SoundFont 2 file (no RIFF sfbk header)");
    }
    const std::size_t riffSize = std::min<std::size_t>(U32(font.data() + 4), font.size() - 8);
    const std::vector<Chunk> top = ChunksIn(font.data() + 12, riffSize - 4);
    const std::vector<Chunk> info = List(top, "INFO");
    const std::vector<Chunk> sdta = List(top, "sdta");
    const std::vector<Chunk> pdta = List(top, "pdta");
    const Chunk* smpl = Find(sdta, "smpl");
    const Chunk* sm24 = Find(sdta, "sm24");
    if (smpl == nullptr) {
        throw SoundFontFormatError("no sample data (smpl)");
    }

    const auto phdr = Records<38>(pdta, "phdr");
    const auto pbag = Records<4>(pdta, "pbag");
    const auto pmod = Records<10>(pdta, "pmod");
    const auto pgen = Records<4>(pdta, "pgen");
    const auto inst = Records<22>(pdta, "inst");
    const auto ibag = Records<4>(pdta, "ibag");
    const auto imod = Records<10>(pdta, "imod");
    const auto igen = Records<4>(pdta, "igen");
    const auto shdr = Records<46>(pdta, "shdr");

    // The presets asked for, in the order asked, and the keys each
    // instrument must still answer.
    std::vector<std::pair<std::size_t, std::set<int>>> presets;
    std::map<std::uint16_t, std::set<int>> instrumentKeys;
    for (const PresetToKeep& wanted : keep) {
        std::set<int> keys(wanted.keys.begin(), wanted.keys.end());
        if (keys.empty()) {
            for (int key = 0; key < 128; ++key) {
                keys.insert(key);
            }
        }
        std::size_t found = phdr.size();
        // The bound leaves out the terminal record, so `found` always has a following record for
        // ZonesOf to read. The first preset that matches wins.
        for (std::size_t p = 0; p + 1 < phdr.size(); ++p) {
            if (U16(phdr[p].data() + 20) == wanted.program &&
                U16(phdr[p].data() + 22) == wanted.bank) {
                found = p;
                break;
            }
        }
        if (found == phdr.size()) {
            throw SoundFontFormatError("no preset " + std::to_string(wanted.program) + " in bank " +
                                       std::to_string(wanted.bank));
        }
        const std::vector<Zone> zones = ZonesOf(phdr, found, 24, pbag, pgen, pmod);
        for (std::size_t z = 0; z < zones.size(); ++z) {
            // A global zone names no instrument and adds nothing here, though Kept accepts it; it
            // is copied later when the preset is written.
            if (const auto target = zones[z].Target(kInstrumentGenerator);
                target && Kept(zones, z, kInstrumentGenerator, keys)) {
                // The last `inst` record is the terminal one and does not count as an instrument.
                // This check also lets ZonesOf read the record after the target later on.
                if (*target + 1u >= inst.size()) {
                    throw SoundFontFormatError("a preset names a missing instrument");
                }
                // An instrument needs just the keys its preset zone lets through: a zone over
                // 36-48 with keys 31, 36 and 42 asked for passes on 36 and 42. Several zones or
                // presets may share an instrument, so their keys are merged.
                const std::set<int> reached = Both(zones[z].Keys(), keys);
                instrumentKeys[*target].insert(reached.begin(), reached.end());
            }
        }
        presets.emplace_back(found, keys);
    }

    // The samples the kept instrument zones play, with their stereo partners.
    std::set<std::uint16_t> samples;
    for (const auto& [instrument, keys] : instrumentKeys) {
        const std::vector<Zone> zones = ZonesOf(inst, instrument, 20, ibag, igen, imod);
        for (std::size_t z = 0; z < zones.size(); ++z) {
            if (const auto sample = zones[z].Target(kSampleIdGenerator);
                sample && Kept(zones, z, kSampleIdGenerator, keys)) {
                samples.insert(*sample);
            }
        }
    }
    // Follows stereo links in rounds until no new sample turns up. The insert reports whether a
    // sample is new, so a pair that links to each other ends: from sample 4 the first round adds
    // 5, and the second finds 4 already there.
    for (std::set<std::uint16_t> pending = samples; !pending.empty();) {
        std::set<std::uint16_t> next;
        for (const std::uint16_t s : pending) {
            if (s + 1u >= shdr.size()) {
                throw SoundFontFormatError("an instrument names a missing sample");
            }
            const std::uint16_t type = U16(shdr[s].data() + 44);
            const std::uint16_t link = U16(shdr[s].data() + 42);
            // The mask picks the right, left and linked sample types; for other types the link
            // field is not followed. A link to the terminal record or beyond is passed over, not
            // treated as an error.
            if ((type & 0x0E) != 0 && link + 1u < shdr.size() && samples.insert(link).second) {
                next.insert(link);
            }
        }
        pending = std::move(next);
    }

    // The sample data, each kept sample followed by its zero points.
    const std::size_t points = smpl->size / 2;
    std::vector<std::uint8_t> newSmpl;
    std::vector<std::uint8_t> newSm24;
    std::vector<std::array<std::uint8_t, 46>> newShdr;
    std::map<std::uint16_t, std::uint16_t> sampleIndex;
    for (const std::uint16_t s : samples) {
        // The header is pushed at the end of this pass, so the list's size now is the sample's new
        // number. The set is walked in ascending order, which keeps the samples in their old
        // order.
        sampleIndex[s] = static_cast<std::uint16_t>(newShdr.size());
        std::array<std::uint8_t, 46> header = shdr[s];
        const std::uint32_t start = U32(header.data() + 20);
        const std::uint32_t end = U32(header.data() + 24);
        // `end` is one past the last point, so it may equal the number of points.
        if (start > end || end > points) {
            throw SoundFontFormatError("a sample lies outside the sample data");
        }
        // The new start, in points, has to be taken before the data is appended. Points in `smpl`
        // are two bytes wide, hence the halving here and the doubling below.
        const auto at = static_cast<std::uint32_t>(newSmpl.size() / 2);
        newSmpl.insert(newSmpl.end(), smpl->data + 2 * start, smpl->data + 2 * end);
        newSmpl.insert(newSmpl.end(), 2 * kSamplePadding, 0);
        if (sm24 != nullptr && sm24->size >= end) {
            newSm24.insert(newSm24.end(), sm24->data + start, sm24->data + end);
            newSm24.insert(newSm24.end(), kSamplePadding, 0);
        }
        // Start, end and loop points move with the sample.
        for (const std::size_t field : {20u, 24u, 28u, 32u}) {
            // Unsigned arithmetic wraps, so this holds even when the sample moves towards the
            // front. If a 400-point sample and its 46 zeros come first, `at` is 446, and a sample
            // from 1000 with a loop point at 1200 gets 446 and 646.
            Put32(header.data() + field, U32(header.data() + field) - start + at);
        }
        newShdr.push_back(header);
    }
    // Links need a second pass because a partner may come later in the list, and its new number is
    // known once all samples are placed. A stereo header whose link was out of range gets 0.
    for (auto& header : newShdr) {
        const std::uint16_t link = U16(header.data() + 42);
        const auto partner = sampleIndex.find(link);
        if ((U16(header.data() + 44) & 0x0E) != 0) {
            Put16(header.data() + 42, partner != sampleIndex.end() ? partner->second : 0);
        }
    }
    newShdr.push_back(shdr.back());

    // The instruments, renumbered in their old order, with their kept zones.
    std::map<std::uint16_t, std::uint16_t> instrumentIndex;
    for (const auto& [instrument, keys] : instrumentKeys) {
        // Since C++17 the right side of an assignment is evaluated first, so the size is read
        // before the new entry is added and numbering starts at 0.
        instrumentIndex[instrument] = static_cast<std::uint16_t>(instrumentIndex.size());
    }
    ZoneWriter instrumentZones;
    std::vector<std::array<std::uint8_t, 22>> newInst;
    for (const auto& [instrument, keys] : instrumentKeys) {
        std::array<std::uint8_t, 22> header = inst[instrument];
        // Taken before any of this instrument's zones are added, so it is the index of its first
        // bag.
        Put16(header.data() + 20, static_cast<std::uint32_t>(instrumentZones.bags.size()));
        newInst.push_back(header);
        const std::vector<Zone> zones = ZonesOf(inst, instrument, 20, ibag, igen, imod);
        for (std::size_t z = 0; z < zones.size(); ++z) {
            // This must be the same test with the same keys as when the samples were gathered;
            // otherwise a zone could name a sample that sampleIndex lacks. Global zones, skipped
            // then, are copied here.
            if (Kept(zones, z, kSampleIdGenerator, keys)) {
                instrumentZones.Add(zones[z], kSampleIdGenerator, sampleIndex);
            }
        }
    }
    std::array<std::uint8_t, 22> endOfInstruments = inst.back();
    Put16(endOfInstruments.data() + 20, static_cast<std::uint32_t>(instrumentZones.bags.size()));
    newInst.push_back(endOfInstruments);
    instrumentZones.Finish();

    ZoneWriter presetZones;
    std::vector<std::array<std::uint8_t, 38>> newPhdr;
    // Presets are written in the order asked for, and one asked for twice appears twice. This has
    // to follow the instrument numbering, which supplies the new targets.
    for (const auto& [preset, keys] : presets) {
        std::array<std::uint8_t, 38> header = phdr[preset];
        Put16(header.data() + 24, static_cast<std::uint32_t>(presetZones.bags.size()));
        newPhdr.push_back(header);
        const std::vector<Zone> zones = ZonesOf(phdr, preset, 24, pbag, pgen, pmod);
        for (std::size_t z = 0; z < zones.size(); ++z) {
            if (Kept(zones, z, kInstrumentGenerator, keys)) {
                presetZones.Add(zones[z], kInstrumentGenerator, instrumentIndex);
            }
        }
    }
    std::array<std::uint8_t, 38> endOfPresets = phdr.back();
    Put16(endOfPresets.data() + 24, static_cast<std::uint32_t>(presetZones.bags.size()));
    newPhdr.push_back(endOfPresets);
    presetZones.Finish();

    // INFO as it was, with the comment in place of any other.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> infoChunks;
    for (const Chunk& chunk : info) {
        if (chunk.id != "ICMT") {
            infoChunks.emplace_back(std::string(chunk.id),
                                    std::vector<std::uint8_t>(chunk.data, chunk.data + chunk.size));
        }
    }
    std::vector<std::uint8_t> text(comment.begin(), comment.end());
    // The terminating zero and, if needed, a second one make the text itself even, so its stored
    // size is even as well: 4 characters become 6 bytes, and so do 5.
    text.push_back(0);
    if (text.size() & 1) {
        text.push_back(0);
    }
    infoChunks.emplace_back("ICMT", text);

    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sampleChunks = {
        {"smpl", newSmpl}};
    if (!newSm24.empty()) {
        sampleChunks.emplace_back("sm24", newSm24);
    }

    // The form type leads the RIFF body and is counted in its size, just as a LIST's type is.
    std::vector<std::uint8_t> body = {'s', 'f', 'b', 'k'};
    AppendChunk(body, "LIST", ListBody("INFO", infoChunks));
    AppendChunk(body, "LIST", ListBody("sdta", sampleChunks));
    AppendChunk(body, "LIST",
                ListBody("pdta", {{"phdr", Join(newPhdr)},
                                  {"pbag", Join(presetZones.bags)},
                                  {"pmod", Join(presetZones.mods)},
                                  {"pgen", Join(presetZones.gens)},
                                  {"inst", Join(newInst)},
                                  {"ibag", Join(instrumentZones.bags)},
                                  {"imod", Join(instrumentZones.mods)},
                                  {"igen", Join(instrumentZones.gens)},
                                  {"shdr", Join(newShdr)}}));
    std::vector<std::uint8_t> out;
    AppendChunk(out, "RIFF", body);
    return out;
}

}  // namespace sound
