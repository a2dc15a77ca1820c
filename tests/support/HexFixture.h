// Fixtures of bytes written as hexadecimal text, with comment lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace toks_test {

// Reads a fixture of hexadecimal bytes from the fixtures folder; "#" starts a
// comment line.
inline std::vector<std::uint8_t> ReadHexFixture(const std::string& folder,
                                                const std::string& name) {
    std::ifstream in(folder + "/" + name);
    EXPECT_TRUE(in) << "missing fixture " << name;
    std::vector<std::uint8_t> bytes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
        }
    }
    return bytes;
}

// Names the first differing offset, which a plain vector comparison hides.
inline void ExpectSameBytes(const std::vector<std::uint8_t>& actual,
                            const std::vector<std::uint8_t>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(int(actual[i]), int(expected[i])) << "first difference at offset " << i;
    }
}

}  // namespace toks_test
