// Checking riff lines read from a text file before any of them is exported.
// Only lines of the form the generator writes are taken: "Riff" and a number
// from 1 to 2147483647 without leading zeros, ": ", then 1 to 8 tokens, each a
// note name directly followed by a duration token and then one blank.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// What is wrong with the line, as a short phrase such as
// `unknown note name "H"`, or an empty string when the line is well formed.
// Only the first fault found is described.
std::string RiffLineProblem(std::string_view line);

}  // namespace cli
