// toks-cli: the riff generator and the song file export without a window, for
// generating many riffs at once, repeating a batch from its seed, and scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>

namespace cli {

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitWriteFailed = 1;  // some song file could not be written
inline constexpr int kExitUsage = 2;        // bad command line or bad riff lines

// Set by the program when the reader of its standard output has gone (a
// SIGPIPE): a failed output is then no error worth a message.
void NoteReaderGone();

// Runs the program on the given arguments (argv[0] is the program name).
// Riff lines and written paths go to `out`, the seed used and all messages to
// `err`; `in` is read by `export --lines -`. `clockSeconds` gives the seed when
// the command line has none; it is not called otherwise.
int RunCli(int argc, const char* const* argv, std::istream& in, std::ostream& out,
           std::ostream& err, std::function<std::uint32_t()> clockSeconds);

}  // namespace cli
