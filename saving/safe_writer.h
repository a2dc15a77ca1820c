// Naming and writing exported files, whatever their format: one file per
// riff, named after the path the user chose, written so that a failure never
// leaves a half-written file, and a written file survives a power cut.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

namespace saving {

// The file a riff is saved to: the chosen path, "(", the riff name, ")" and
// the format's extension, by plain concatenation, so an extension the user
// typed is kept ("take.gp4" and "Riff2" give "take.gp4(Riff2).gp4"). The
// riff name is UTF-8.
std::filesystem::path TargetPath(const std::filesystem::path& chosen, std::string_view riffName,
                                 std::string_view extension);

// Failures of a safe write that are decisions of the writer rather than
// errors of the system.
enum class WriteError {
    // The target's owner may not write it (no write bit for the owner, or the
    // read-only attribute on Windows), so it is not replaced, whoever runs.
    ReadOnlyTarget = 1,
    // The target, or the file its link leads to, is a device, a pipe or a
    // socket: only regular files are ever replaced.
    NotARegularFile = 2,
    // The target is a link another user made in a folder everyone may write
    // to (such as /tmp): it could lead anywhere, so it is not followed, as
    // the system itself does not follow it.
    ForeignLinkInSharedFolder = 3,
    // Not tried: an earlier file of the batch found the disk full (or the
    // user's share of it used up), and a full disk takes no more files.
    NotTriedDiskFull = 4,
};
const std::error_category& WriteErrorCategory();
std::error_code make_error_code(WriteError error);

// Whether an error says the disk is full: no space left on it, or the
// user's share of it used up (a disk quota), as each system says it.
bool IsFullDisk(std::error_code error);

// A folder files are written into. Where the system allows it the folder is
// held open while it is written into, and every step happens in the folder
// that was checked, even if another program changes what its path leads to
// meanwhile; elsewhere it is just its path.
struct Folder {
    std::filesystem::path path;
    int handle = -1;  // the open folder, or -1
};

// The steps of a safe write that reach the disk. The writer goes through
// them so that a test can watch their order or make one of them fail;
// RealFileSystem() makes the system calls. `file` is the descriptor of the
// open temporary file; `from` and `to` are names in `folder`.
struct FileSystemOps {
    std::function<std::error_code(int file, std::span<const std::uint8_t> bytes)> write;
    std::function<std::error_code(int file)> syncFile;
    std::function<std::error_code(const Folder& folder, const std::filesystem::path& from,
                                  const std::filesystem::path& to)>
        rename;
    std::function<std::error_code(const Folder& folder)> syncFolder;
};
const FileSystemOps& RealFileSystem();

// Writes the bytes to a temporary file in the target's folder, flushes it to
// the disk and renames it over the target, then flushes the folder, so a
// failure or a crash never leaves a truncated file and never touches an
// older file at the target. Only a regular file is replaced: a read-only one
// is refused (WriteError::ReadOnlyTarget), and so are devices, pipes and
// sockets (WriteError::NotARegularFile). A replaced file keeps its
// permission bits and its owner and group when the program may give them
// (the set-user-ID and set-group-ID bits only when both are kept). A
// symbolic link is followed and the file it points to written, the link
// left as it is, unless another user made it in a folder everyone may write
// to (WriteError::ForeignLinkInSharedFolder). Returns the reason of a
// failure, or an empty error code. The file is in place even when its
// folder could not be flushed afterwards; WriteFilesSafely reports that.
std::error_code WriteFileSafely(const std::filesystem::path& target,
                                std::span<const std::uint8_t> bytes,
                                const FileSystemOps& ops = RealFileSystem());

// Hands a file's bytes to the writer a piece at a time; returns the first
// error of `write`, or an empty error code.
using WriteBytes = std::function<std::error_code(std::span<const std::uint8_t>)>;
using ProduceBytes = std::function<std::error_code(const WriteBytes& write)>;

struct FileToWrite {
    std::filesystem::path target;
    std::vector<std::uint8_t> bytes;
    // When set, the file's bytes come from here in pieces instead, so a
    // large file is never held whole (`bytes` is then not used).
    ProduceBytes produce = {};
};

// A folder whose new files are in place, but which could not be flushed to
// the disk: after a power cut its files might be the older ones, or none.
struct UnflushedFolder {
    std::filesystem::path folder;
    std::error_code error;
};

struct WriteResults {
    // One per file, in order: empty when the file is in place.
    std::vector<std::error_code> errors;
    std::vector<UnflushedFolder> unflushed;
    // Whether a file met a full disk (IsFullDisk); the files after it were
    // then not tried (WriteError::NotTriedDiskFull).
    bool diskFull = false;
};

// Writes several files as WriteFileSafely does, with the same promises for
// each, at a smaller cost for the disk: the temporary files of a slice of
// the batch are written, then flushed several at a time (from a few
// threads), then renamed into place in order; each folder is flushed once at
// the end. Once a file meets a full disk no further file is begun: the
// rest fail with WriteError::NotTriedDiskFull, while those already written
// complete are still renamed into place. Targets should be distinct; of two
// equal ones the later wins.
// The operations in `ops` may be called from several threads at once.
WriteResults WriteFilesSafely(std::span<const FileToWrite> files,
                              const FileSystemOps& ops = RealFileSystem());

// A batch an ExportWriter has written, given back with what became of each
// of its files.
struct WrittenBatch {
    std::vector<FileToWrite> files;
    WriteResults results;
};

// One export written in several batches (so that memory stays bounded
// however many files it has), each as WriteFilesSafely writes it. The stale
// temporary files of a folder are looked for once per export, with the first
// batch that lands there, rather than once per batch: listing a folder that
// holds many files costs about as much as writing a batch into it.
//
// A batch may be written while the caller makes the next one: Begin hands it
// to a thread of its own and returns at once, Finish waits for it. One batch
// is written at a time, so an export holds at most the one being written and
// the one being made; a batch begun is written whole even if its results are
// never asked for (the writer waits for it when it goes).
class ExportWriter {
public:
    explicit ExportWriter(const FileSystemOps& ops = RealFileSystem());
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;
    ~ExportWriter();

    // Writes a batch and returns when it is written. No batch may be begun
    // and not finished (std::logic_error).
    WriteResults Write(std::span<const FileToWrite> files);

    // Begins writing a batch; the files' producers are called from another
    // thread. No batch may be begun and not finished (std::logic_error).
    void Begin(std::vector<FileToWrite> files);
    // Whether a batch was begun and not finished.
    bool Writing() const;
    // Waits until the batch begun is written; the batch and its results.
    // What escaped its writing (std::bad_alloc) escapes here.
    WrittenBatch Finish();

private:
    struct Pending;
    void ExpectNoneWriting() const;

    const FileSystemOps& ops_;
    std::vector<std::filesystem::path> swept_;  // folders already cleared of stale temporaries
    std::unique_ptr<Pending> pending_;
};

// Whether a name is one this writer gives its temporary files, which are
// hidden, ".toks-" followed by digits and ".tmp". On Linux a temporary file
// has no name until it is complete and flushed, and gets one just before its
// rename; elsewhere it is named from the start. A write into a folder
// removes such files there that are older than kStaleTemporaryAge: they were
// left by an export that was killed, since a live one renames or removes its
// temporary file within moments.
bool IsTemporaryName(std::string_view fileName);
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

}  // namespace saving

template <>
struct std::is_error_code_enum<saving::WriteError> : std::true_type {};
