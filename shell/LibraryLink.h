// The window's side of the riff library (library/library.h): one connection
// for the whole program, opened when first needed, so starting TOKS reads
// nothing of it; a library that does not exist yet is made only when
// something is to be kept. Every trouble of the library is told in Russian:
// a command the user gave (keep, delete, a note) each time it fails, what
// the program does by itself (opening, logging a take, remembering the
// practice settings) once per kind of trouble, and not at all when a
// command told it already. Without a library the program goes on as ever.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "library/library.h"
#include "sound/practice_plan.h"

class QWidget;

class TLibraryLink {
public:
    // Messages are shown over `owner`.
    explicit TLibraryLink(QWidget* owner);
    ~TLibraryLink();
    TLibraryLink(const TLibraryLink&) = delete;
    TLibraryLink& operator=(const TLibraryLink&) = delete;

    // The library file: TOKS_LIBRARY, or the one in the user's data folder.
    const std::filesystem::path& File() const { return file_; }

    // What was being done when the library failed.
    enum class Doing {
        Open,
        Keep,
        Remove,
        Restore,
        Note,
        Tags,
        Read,
        LogTake,
        SaveSettings,
    };

    // The library, opened now if need be; nothing when it cannot be used
    // (told, and kept in Trouble()), or, unless `make`, when there is no
    // library file yet (nothing to read, nothing said). A failure is told as
    // the command `doing` fails, or once as the library that does not open.
    // Opening is tried again at the next call after a failure, so a library
    // made usable meanwhile is found.
    library::Library* Open(bool make, Doing doing = Doing::Open);
    bool IsOpen() const { return library_ != nullptr; }
    // Why the last opening failed, in a line, for a status line; empty when
    // it did not.
    const QString& Trouble() const { return trouble_; }

    // Tells a failure: each time for a command the user gave, once per kind
    // of trouble for what the program does by itself (and not after a
    // command told it).
    void Tell(Doing doing, const library::Status& status);

    // A riff kept: its id, or the id of the riff kept before with the same
    // notes in the same tuning, which is not kept twice. Nothing when it
    // could not be kept (told).
    std::optional<std::int64_t> Keep(const library::KeptRiff& riff);

    // The id of a riff kept with these notes, in this tuning if there is
    // one; nothing when none is (or the library cannot be read).
    std::optional<std::int64_t> KeptIdOf(std::string_view notes, std::string_view tuning);

    // The practice settings a riff starts at: its own last ones over
    // `current` (the window's), or nothing when it has none.
    std::optional<sound::PracticeSettings> RecallSettings(const std::string& line,
                                                          const sound::PracticeSettings& current);
    // The settings a riff was practised at (`played`), or left at: kept for
    // it unless the library has them already, and when only left, unless
    // they are what it was shown with (a riff looked at keeps nothing).
    void RememberSettings(const std::string& line, const sound::PracticeSettings& settings,
                          bool played);
    // Logs a take that played a whole pass; false when nothing was logged.
    bool LogTake(const library::Take& take);

    // The reason of a problem, as the end of a Russian sentence.
    static QString ReasonOf(library::Problem problem);
    // The message of a failure, and the line a status line shows.
    QString MessageOf(Doing doing, const library::Status& status) const;

private:
    void Show(const QString& text, const QString& details);

    QWidget* owner_;
    std::filesystem::path file_;
    std::unique_ptr<library::Library> library_;
    QString trouble_;
    // The kinds of trouble told.
    std::set<int> told_;
    // Per riff's notes: the settings the library holds for it (as far as
    // this program knows), and those it was last shown with.
    std::map<std::string, library::SettingValues, std::less<>> stored_;
    std::map<std::string, library::SettingValues, std::less<>> shown_;
};
