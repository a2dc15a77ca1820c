/*
 * Keeps a set of non-negative 32-bit numbers by splitting each into a block index (the upper bits)
 * and a 16-bit remainder that its block stores. Insert makes the block table on first use and each
 * block when a number first falls into it, so Contains must allow for either being absent. A block
 * starts as a sorted list and changes once, for good, to a bitmap; whether bits is empty tells
 * which form is in use.
 */
#include "cli/riff_number_set.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace cli {
namespace {

constexpr int kBlockBits = 16;
constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
// 2147483647 >> 16 is 32767, so 32,768 blocks cover the whole range and no valid number indexes
// past the table.
constexpr std::size_t kBlocks =
    (static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) >> kBlockBits) + 1;
// A list of this many numbers (two bytes each) takes what the block's bits
// take; from then on the bits are kept.
constexpr std::size_t kLongestList = kBlockSize / 16;
constexpr std::size_t kWordBits = 64;

}  // namespace

struct RiffNumberSet::Block {
    std::vector<std::uint16_t> list;  // sorted, while there are no bits
    std::vector<std::uint64_t> bits;  // kBlockSize bits, once the list is full

    bool Insert(std::uint16_t low) {
        if (bits.empty()) {
            const auto place = std::lower_bound(list.begin(), list.end(), low);
            if (place != list.end() && *place == low) {
                return false;
            }
            if (list.size() < kLongestList) {
                // Grown by a quarter rather than doubled: many blocks may
                // each hold a list, and the spare room is theirs all.
                if (list.size() == list.capacity()) {
                    // reserve moves the list and invalidates place, so the position is kept as an
                    // offset. From empty, the room requested grows 4, 9, 15 and so on, capped at
                    // kLongestList.
                    const auto offset = place - list.begin();
                    list.reserve(std::min(kLongestList, list.size() + list.size() / 4 + 4));
                    list.insert(list.begin() + offset, low);
                } else {
                    list.insert(place, low);
                }
                return true;
            }
            // The list is full and low is new: the kept numbers are copied into the bits, and low
            // itself is added by the code below.
            bits.assign(kBlockSize / kWordBits, 0);
            for (const std::uint16_t kept : list) {
                bits[kept / kWordBits] |= std::uint64_t{1} << (kept % kWordBits);
            }
            // Swapping with an empty vector gives the list's memory back; clear() would keep its
            // capacity.
            std::vector<std::uint16_t>().swap(list);
        }
        std::uint64_t& word = bits[low / kWordBits];
        // For low = 130 this is bit 2 of word 2, as 130 = 2 * 64 + 2.
        const std::uint64_t bit = std::uint64_t{1} << (low % kWordBits);
        const bool added = (word & bit) == 0;
        word |= bit;
        return added;
    }

    bool Contains(std::uint16_t low) const {
        if (bits.empty()) {
            return std::binary_search(list.begin(), list.end(), low);
        }
        return (bits[low / kWordBits] & (std::uint64_t{1} << (low % kWordBits))) != 0;
    }
};

// Defined here, where Block is complete: the header only declares it, and unique_ptr needs the
// full type to delete one.
RiffNumberSet::RiffNumberSet() = default;
RiffNumberSet::~RiffNumberSet() = default;

bool RiffNumberSet::Insert(std::int32_t number) {
    if (number < 0) {
        throw std::out_of_range("riff numbers are not negative");
    }
    if (blocks_.empty()) {
        blocks_.resize(kBlocks);
    }
    std::unique_ptr<Block>& block = blocks_[static_cast<std::size_t>(number) >> kBlockBits];
    if (!block) {
        block = std::make_unique<Block>();
    }
    // For example, 200000 goes to block 3 as 3392, since 3 * 65536 = 196608.
    return block->Insert(static_cast<std::uint16_t>(number & (kBlockSize - 1)));
}

bool RiffNumberSet::Contains(std::int32_t number) const {
    if (number < 0 || blocks_.empty()) {
        return false;
    }
    const std::unique_ptr<Block>& block = blocks_[static_cast<std::size_t>(number) >> kBlockBits];
    return block && block->Contains(static_cast<std::uint16_t>(number & (kBlockSize - 1)));
}

std::size_t RiffNumberSet::HeldBytes() const {
    // Capacities are counted rather than sizes, so spare room is included.
    std::size_t bytes = blocks_.capacity() * sizeof(std::unique_ptr<Block>);
    for (const std::unique_ptr<Block>& block : blocks_) {
        if (block) {
            bytes += sizeof(Block) + block->list.capacity() * sizeof(std::uint16_t) +
                     block->bits.capacity() * sizeof(std::uint64_t);
        }
    }
    return bytes;
}

}  // namespace cli
