// The riff numbers of a list (1 to 2147483647), to find one used twice,
// kept small however many there are: numbers are kept in blocks of 65,536,
// a block as a sorted list of its numbers while it holds few, as a bit per
// number once it holds many. A list of consecutive numbers, as the riffs
// command makes, costs a bit per riff; numbers spread over the whole range
// about two bytes each, besides some 2 MB for the blocks; and the whole
// never more than 258 MiB, a bit for every number there can be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace cli {

class RiffNumberSet {
public:
    RiffNumberSet();
    ~RiffNumberSet();
    RiffNumberSet(const RiffNumberSet&) = delete;
    RiffNumberSet& operator=(const RiffNumberSet&) = delete;

    // Adds a number from 0 to 2147483647; false when it was there already.
    bool Insert(std::int32_t number);
    bool Contains(std::int32_t number) const;

    // The memory the numbers take, in bytes.
    std::size_t HeldBytes() const;

    struct Block;

private:
    std::vector<std::unique_ptr<Block>> blocks_;
};

}  // namespace cli
