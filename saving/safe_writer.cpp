#include "saving/safe_writer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "saving/file_system.h"

namespace fs = std::filesystem;

namespace saving {
namespace {

class WriteErrors final : public std::error_category {
public:
    const char* name() const noexcept override { return "toks-saving"; }
    std::string message(int value) const override {
        switch (static_cast<WriteError>(value)) {
            case WriteError::ReadOnlyTarget:
                return "the file is read-only";
            case WriteError::NotARegularFile:
                return "it is not a regular file (a device, a pipe or a socket), so it is not "
                       "replaced";
            case WriteError::ForeignLinkInSharedFolder:
                return "it is a link another user made in a shared folder, so it is not followed";
            case WriteError::NotTriedDiskFull:
                return "not tried, as the disk was full";
        }
        return "unknown write error";
    }
};

// Temporary names: ".toks-", one to kTemporaryDigits digits, ".tmp".
constexpr std::string_view kTemporaryPrefix = ".toks-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 8;

// Removes what a killed export of the user's left in the folder: files of
// the temporary name pattern that belong to the user running, and only those
// old enough that no live export can still be writing them. Should a clock
// be off and a live one be taken, its rename fails and is reported; the
// user's files are never touched, and another user's never.
void removeStaleTemporaries(const Folder& folder) {
    for (const fs::path& name : files::OwnStaleTemporaries(folder, kStaleTemporaryAge)) {
        files::RemoveFile(folder, name);
    }
}

// One file on its way to the disk.
struct Job {
    files::Landing landing;  // where it lands, its folder one of the batch's open ones
    fs::path temporary;      // its name in the folder; empty while unnamed or once gone
    int file = -1;           // the temporary file while it is open
    std::error_code error;
};

// Fails a job whose temporary file exists: closes and removes it.
void dropTemporary(Job& job) {
    if (job.file >= 0) {
        files::CloseFile(job.file);
        job.file = -1;
    }
    if (!job.temporary.empty()) {
        files::RemoveFile(job.landing.folder, job.temporary);
        job.temporary.clear();
    }
}

// Writes the temporary file of a job, complete, and leaves it open.
void writeTemporary(Job& job, const ProduceBytes& produce, const FileSystemOps& ops) {
    job.error = files::CreateTemporary(job.landing, job.file, job.temporary);
    if (job.error) {
        job.file = -1;
        job.temporary.clear();
        return;
    }
    try {
        job.error = produce([&job, &ops](std::span<const std::uint8_t> bytes) {
            return ops.write(job.file, bytes);
        });
    } catch (const std::bad_alloc&) {
        job.error = std::make_error_code(std::errc::not_enough_memory);
    }
    if (!job.error) {
        job.error = files::TakeOverFrom(job.file, job.landing.older);
    }
    if (job.error) {
        dropTemporary(job);
    }
}

void syncTemporary(Job& job, const FileSystemOps& ops) noexcept {
    if (job.file < 0) {
        return;
    }
    try {
        job.error = ops.syncFile(job.file);
    } catch (...) {
        job.error = std::make_error_code(std::errc::io_error);
    }
}

// Flushes the temporary files of the jobs to the disk, several at a time: a
// file system that journals commits flushes that arrive together at once,
// where one after another each would wait for the disk in turn.
void syncTemporaries(std::span<Job> jobs, const FileSystemOps& ops) {
    constexpr std::size_t kFlushesAtOnce = 8;
    std::atomic<std::size_t> next{0};
    const auto flushSome = [&] {
        for (std::size_t i; (i = next++) < jobs.size();) {
            syncTemporary(jobs[i], ops);
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t helping = std::min(jobs.size(), kFlushesAtOnce) - 1;
    for (std::size_t i = 0; i < helping; ++i) {
        try {
            helpers.emplace_back(flushSome);
        } catch (const std::system_error&) {
            break;  // no more threads: this one flushes the rest
        }
    }
    flushSome();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

// Names (when unnamed) and closes a flushed temporary file; a failed one is
// removed.
void closeTemporary(Job& job) {
    if (job.file < 0) {
        return;
    }
    if (!job.error && job.temporary.empty()) {
        job.error = files::NameTemporary(job.landing.folder, job.file, job.temporary);
    }
    errno = 0;
    if (files::CloseFile(job.file) != 0 && !job.error) {
        job.error = files::LastError();
    }
    job.file = -1;
    if (job.error) {
        dropTemporary(job);
    }
}

void renameIntoPlace(Job& job, const FileSystemOps& ops) {
    if (job.error) {
        return;
    }
    job.error = ops.rename(job.landing.folder, job.temporary, job.landing.name);
    if (job.error) {
        files::RemoveFile(job.landing.folder, job.temporary);
        // Renaming a file over a folder fails with a reason that differs
        // from system to system; name it the same everywhere.
        if (files::IsFolder(job.landing.folder, job.landing.name)) {
            job.error = std::make_error_code(std::errc::is_a_directory);
        }
    }
    job.temporary.clear();
}

// The whole write of a batch: where each file lands found, its folder
// opened, and stale temporaries removed (from the folders not in `swept`,
// which are then added to it; every folder when it is null); then, a slice
// at a time, the temporaries written, flushed, and only then named and
// renamed into place; at the end each folder flushed once, so the renames
// are on the disk too.
template <typename ProducerOf>
WriteResults writeSafely(std::span<const fs::path* const> targets, ProducerOf producerOf,
                         const FileSystemOps& ops, std::vector<fs::path>* swept = nullptr) {
    std::vector<Job> jobs(targets.size());
    // Every folder the batch lands in, walked to once and open until the end.
    files::OpenFolders open;
    // Each folder by its path, once, with the first job that lands in it.
    std::vector<std::pair<fs::path, std::size_t>> folders;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].error = files::Resolve(*targets[i], jobs[i].landing, open);
        if (jobs[i].error) {
            continue;
        }
        const Folder& folder = jobs[i].landing.folder;
        const auto known = std::find_if(folders.begin(), folders.end(), [&](const auto& entry) {
            const Folder& first = jobs[entry.second].landing.folder;
            return first.handle == folder.handle && first.path == folder.path;
        });
        if (known == folders.end()) {
            folders.emplace_back(folder.path, i);
        }
    }
    for (const auto& [path, first] : folders) {
        if (swept == nullptr) {
            removeStaleTemporaries(jobs[first].landing.folder);
        } else if (std::find(swept->begin(), swept->end(), path) == swept->end()) {
            removeStaleTemporaries(jobs[first].landing.folder);
            swept->push_back(path);
        }
    }
    WriteResults results;
    const auto noteFullDisk = [&results](const Job& job) {
        results.diskFull = results.diskFull || IsFullDisk(job.error);
    };
    // A slice at a time, so a large batch never holds too many files open
    // and a killed one leaves few named temporaries.
    constexpr std::size_t kOpenAtOnce = 64;
    for (std::size_t first = 0; first < jobs.size(); first += kOpenAtOnce) {
        const std::span<Job> slice =
            std::span(jobs).subspan(first, std::min(kOpenAtOnce, jobs.size() - first));
        for (std::size_t i = 0; i < slice.size(); ++i) {
            if (slice[i].error) {
                continue;
            }
            // A full disk takes no more: trying every file left would only
            // fail the same way, a file at a time.
            if (results.diskFull) {
                slice[i].error = make_error_code(WriteError::NotTriedDiskFull);
                continue;
            }
            writeTemporary(slice[i], producerOf(first + i), ops);
            noteFullDisk(slice[i]);
        }
        syncTemporaries(slice, ops);
        // Each is named just before its own rename.
        for (Job& job : slice) {
            closeTemporary(job);
            renameIntoPlace(job, ops);
            noteFullDisk(job);
        }
    }
    for (const auto& folder : folders) {
        // Named, not a structured binding: clang before 16 cannot capture one.
        const fs::path& path = folder.first;
        const std::size_t first = folder.second;
        const bool renamedHere = std::any_of(jobs.begin(), jobs.end(), [&](const Job& job) {
            return !job.error && job.landing.folder.path == path;
        });
        if (!renamedHere) {
            continue;
        }
        // The files are in place; without the folder on the disk a crash
        // could still bring back the older files or none, which the caller
        // is told.
        if (const std::error_code error = ops.syncFolder(jobs[first].landing.folder)) {
            results.unflushed.push_back({path, error});
        }
    }
    results.errors.reserve(jobs.size());
    for (const Job& job : jobs) {
        results.errors.push_back(job.error);
    }
    return results;
}

// Bytes already at hand, given in one piece.
ProduceBytes WholeBytes(std::span<const std::uint8_t> bytes) {
    return [bytes](const WriteBytes& write) { return write(bytes); };
}

}  // namespace

namespace files {

OpenFolders::~OpenFolders() {
    for (Opened& opened : opened_) {
        CloseFolder(opened.folder);
    }
}

const OpenFolders::Opened* OpenFolders::Find(const fs::path& path) const {
    const auto found = std::find_if(opened_.begin(), opened_.end(), [&path](const Opened& opened) {
        return opened.path.native() == path.native();
    });
    return found == opened_.end() ? nullptr : &*found;
}

void OpenFolders::Add(Opened opened) {
    opened_.push_back(std::move(opened));
}

fs::path TemporaryName() {
    // One generator per thread, so writers on several threads never share one.
    thread_local std::mt19937_64 names{std::random_device{}()};
    return fs::path(std::string(kTemporaryPrefix) + std::to_string(names() % 100000000u) +
                    std::string(kTemporarySuffix));
}

}  // namespace files

const std::error_category& WriteErrorCategory() {
    static const WriteErrors category;
    return category;
}

std::error_code make_error_code(WriteError error) {
    return {static_cast<int>(error), WriteErrorCategory()};
}

const FileSystemOps& RealFileSystem() {
    static const FileSystemOps real{files::WriteAll, files::SyncFile, files::Rename,
                                    files::SyncFolder};
    return real;
}

bool IsTemporaryName(std::string_view fileName) {
    if (fileName.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() ||
        !fileName.starts_with(kTemporaryPrefix) || !fileName.ends_with(kTemporarySuffix)) {
        return false;
    }
    const std::string_view digits =
        fileName.substr(kTemporaryPrefix.size(),
                        fileName.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
    return digits.size() <= kTemporaryDigits &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

fs::path TargetPath(const fs::path& chosen, std::string_view riffName, std::string_view extension) {
    // Built as one string: appending a path to a path copies its parts in a
    // way some standard libraries get wrong for a chosen path such as "/".
    std::u8string name = chosen.u8string();
    name += u8"(";
    name.append(riffName.begin(), riffName.end());
    name += u8")";
    name.append(extension.begin(), extension.end());
    return fs::path(name);
}

std::error_code WriteFileSafely(const fs::path& target, std::span<const std::uint8_t> bytes,
                                const FileSystemOps& ops) {
    const fs::path* const targets[] = {&target};
    return writeSafely(
               targets, [bytes](std::size_t) { return WholeBytes(bytes); }, ops)
        .errors.front();
}

namespace {

WriteResults writeFiles(std::span<const FileToWrite> files, const FileSystemOps& ops,
                        std::vector<fs::path>* swept) {
    std::vector<const fs::path*> targets;
    targets.reserve(files.size());
    for (const FileToWrite& file : files) {
        targets.push_back(&file.target);
    }
    return writeSafely(
        targets,
        [files](std::size_t i) {
            return files[i].produce ? files[i].produce : WholeBytes(files[i].bytes);
        },
        ops, swept);
}

}  // namespace

WriteResults WriteFilesSafely(std::span<const FileToWrite> files, const FileSystemOps& ops) {
    return writeFiles(files, ops, nullptr);
}

struct ExportWriter::Pending {
    std::vector<FileToWrite> files;
    std::future<WriteResults> results;
};

ExportWriter::ExportWriter(const FileSystemOps& ops) : ops_(ops) {}

ExportWriter::~ExportWriter() {
    if (pending_ != nullptr && pending_->results.valid()) {
        pending_->results.wait();
    }
}

void ExportWriter::ExpectNoneWriting() const {
    if (Writing()) {
        throw std::logic_error("a batch of the export is still being written");
    }
}

WriteResults ExportWriter::Write(std::span<const FileToWrite> files) {
    ExpectNoneWriting();
    return writeFiles(files, ops_, &swept_);
}

void ExportWriter::Begin(std::vector<FileToWrite> files) {
    ExpectNoneWriting();
    auto pending = std::make_unique<Pending>();
    pending->files = std::move(files);
    // The files stay where they are until Finish moves them out.
    const std::span<const FileToWrite> batch = pending->files;
    try {
        pending->results = std::async(std::launch::async,
                                      [this, batch] { return writeFiles(batch, ops_, &swept_); });
    } catch (const std::system_error&) {
        // No thread to be had: the batch is written now instead.
        std::promise<WriteResults> written;
        try {
            written.set_value(writeFiles(batch, ops_, &swept_));
        } catch (...) {
            written.set_exception(std::current_exception());
        }
        pending->results = written.get_future();
    }
    pending_ = std::move(pending);
}

bool ExportWriter::Writing() const {
    return pending_ != nullptr;
}

WrittenBatch ExportWriter::Finish() {
    if (!Writing()) {
        throw std::logic_error("no batch of the export is being written");
    }
    const std::unique_ptr<Pending> pending = std::move(pending_);
    WriteResults results = pending->results.get();
    return {std::move(pending->files), std::move(results)};
}

}  // namespace saving
