/*
 * Connects the program to the riff library and turns its failures into Russian messages.
 * Operations get the library through Open, check the status that comes back and hand a failure to
 * Tell, which words it with MessageOf and decides whether it is shown. Practice settings pass
 * through two maps under the riff's NotesKey: RecallSettings fills stored_ and shown_, and
 * RememberSettings compares against them to skip needless writes. A riff should therefore be
 * recalled before it is remembered, or its settings are written even if it was only looked at.
 */
#include "shell/LibraryLink.h"

#include <system_error>

#include "library/location.h"
#include "library/practice_values.h"
#include "shell/Application.h"
#include "shell/SaveReport.h"

namespace {

using library::Problem;

// Doings not listed here, Open and Read among them, are told once per kind of trouble. A new Doing
// falls under default, so a new user command must be added or its repeated failures stay silent.
bool IsCommand(TLibraryLink::Doing doing) {
    switch (doing) {
        case TLibraryLink::Doing::Keep:
        case TLibraryLink::Doing::Remove:
        case TLibraryLink::Doing::Restore:
        case TLibraryLink::Doing::Note:
        case TLibraryLink::Doing::Tags:
            return true;
        default:
            return false;
    }
}

Problem ProblemOf(const library::Status& status) {
    // The category is compared first because the same number in another category means a different
    // error.
    if (status.error.category() == library::ProblemCategory()) {
        return static_cast<Problem>(status.error.value());
    }
    // A status without an error lands here too, so this is for failed statuses only.
    return Problem::InputOutput;
}

// Whether `stored` holds every value of `values` as it is.
bool Holds(const library::SettingValues& stored, const library::SettingValues& values) {
    // The check goes one way: names that only `stored` has do not matter. With stored {a: 1, b: 2}
    // and values {a: 1} it is true; with values {a: 1, c: 3} it is false. Empty `values` are held
    // by anything.
    for (const auto& [name, value] : values) {
        const auto found = stored.find(name);
        if (found == stored.end() || found->second != value) {
            return false;
        }
    }
    return true;
}

}  // namespace

TLibraryLink::TLibraryLink(QWidget* owner) : owner_(owner), file_(library::DefaultLibraryPath()) {}

TLibraryLink::~TLibraryLink() = default;

// The reasons start in lower case and have no full stop, because MessageOf and Trouble() set them
// after a colon and add the stop themselves.
QString TLibraryLink::ReasonOf(Problem problem) {
    switch (problem) {
        case Problem::NotAFile:
            return QStringLiteral("на месте файла библиотеки — канал, устройство или сокет");
        case Problem::Folder:
            return QStringLiteral("на месте файла библиотеки — папка");
        case Problem::ForeignFile:
            return QStringLiteral("файл библиотеки принадлежит другому пользователю");
        case Problem::CannotCreate:
            return QStringLiteral(
                "файл библиотеки нельзя создать: папки нет и её не создать, или в неё нельзя "
                "писать");
        case Problem::NotADatabase:
            return QStringLiteral("этот файл — не библиотека риффов (не база данных SQLite)");
        case Problem::ForeignDatabase:
            return QStringLiteral("этот файл — база данных другой программы");
        case Problem::Corrupt:
            return QStringLiteral("файл библиотеки повреждён");
        case Problem::NewerVersion:
            return QStringLiteral("библиотека записана более новой версией TOKS");
        case Problem::ReadOnly:
            return QStringLiteral("библиотека открыта только для чтения");
        case Problem::Busy:
            return QStringLiteral("в библиотеку сейчас пишет другая программа; попробуйте ещё раз");
        case Problem::DiskFull:
            return QStringLiteral("на диске нет места");
        case Problem::InputOutput:
            return QStringLiteral("ошибка чтения или записи файла библиотеки");
        case Problem::NoSuchRiff:
            return QStringLiteral("этого риффа уже нет в библиотеке");
        case Problem::BadInput:
            return QStringLiteral(
                "такой текст библиотека не принимает (слишком длинный или с переводом строки)");
    }
    // Reached by a value without a case, such as an error number ProblemOf cast that the enum does
    // not name.
    return QStringLiteral("ошибка библиотеки");
}

QString TLibraryLink::MessageOf(Doing doing, const library::Status& status) const {
    const QString reason = ReasonOf(ProblemOf(status));
    switch (doing) {
        case Doing::Open:
            // Both texts go in with one arg call, so a "%1" inside the path is not taken for a
            // place to fill.
            return QStringLiteral(
                       "Библиотеку риффов нельзя открыть: %1. Файл оставлен как есть, а TOKS "
                       "работает без библиотеки: риффы создаются, звучат и сохраняются как "
                       "прежде.\n%2")
                .arg(reason, DisplayPath(file_));
        case Doing::Keep:
            return QStringLiteral("Рифф не сохранён в библиотеке: %1.").arg(reason);
        case Doing::Remove:
            return QStringLiteral("Риффы не удалены из библиотеки: %1.").arg(reason);
        case Doing::Restore:
            return QStringLiteral("Удалённые риффы не возвращены в библиотеку: %1.").arg(reason);
        case Doing::Note:
            return QStringLiteral("Заметка не сохранена: %1.").arg(reason);
        case Doing::Tags:
            return QStringLiteral("Метки не сохранены: %1.").arg(reason);
        case Doing::Read:
            return QStringLiteral("Библиотеку риффов не удалось прочитать: %1.").arg(reason);
        case Doing::LogTake:
            return QStringLiteral("Занятие не записано в историю практики: %1.").arg(reason);
        case Doing::SaveSettings:
            return QStringLiteral("Настройки практики риффа не сохранены: %1.").arg(reason);
    }
    return reason;
}

void TLibraryLink::Show(const QString& text, const QString& details) {
    Application->Services().ShowDetailedMessage(owner_, Application->Title(), text, details);
}

void TLibraryLink::Tell(Doing doing, const library::Status& status) {
    const int problem = static_cast<int>(ProblemOf(status));
    // The insert must stay on the left of &&: it records the kind for commands as well. If Keep
    // fails as Busy, it is shown and recorded; a later LogTake failing as Busy is silent, while
    // another Keep failing as Busy is shown again.
    if (!told_.insert(problem).second && !IsCommand(doing)) {
        return;
    }
    // The library's own words (the system's, the database's) for whoever
    // looks closer.
    Show(MessageOf(doing, status), QString::fromStdString(status.detail));
}

library::Library* TLibraryLink::Open(bool make, Doing doing) {
    // Once open, the library is reused whatever `make` and `doing` are.
    if (library_) {
        return library_.get();
    }
    library::Status failure;
    if (file_.empty()) {
        failure = {Problem::CannotCreate, "no data folder is known (no HOME, no APPDATA)"};
    } else {
        std::error_code error;
        // symlink_status does not follow a link, so a dangling link counts as something present
        // and goes on to the real opening. So does a path whose status cannot be read, since only
        // not_found returns here; the opening then supplies the reason.
        if (!make && std::filesystem::symlink_status(file_, error).type() ==
                         std::filesystem::file_type::not_found) {
            // A missing file is no failure, so the reason of an earlier one must not linger in the
            // status line.
            trouble_.clear();
            return nullptr;  // nothing kept yet
        }
        auto opened = library::Library::Open(file_);
        if (opened.ok()) {
            trouble_.clear();
            library_ = std::move(opened.value);
            return library_.get();
        }
        failure = opened;
    }
    // Set on every failure, even when Tell stays silent because this kind was told before.
    trouble_ = QStringLiteral("Библиотека недоступна: %1.").arg(ReasonOf(ProblemOf(failure)));
    Tell(doing, failure);
    return nullptr;
}

std::optional<std::int64_t> TLibraryLink::Keep(const library::KeptRiff& riff) {
    library::Library* store = Open(true, Doing::Keep);
    if (store == nullptr) {
        return std::nullopt;
    }
    // The same riff in the same tuning is kept once: keeping is a mark, not
    // a copy.
    const auto same = store->KeptWithNotes(riff.notes);
    if (!same.ok()) {
        Tell(Doing::Keep, same);
        return std::nullopt;
    }
    for (const std::int64_t id : same.value) {
        const auto found = store->Find(id);
        // A riff that Find fails on or does not return is passed over without a message; if no
        // other matches, the riff is kept as new.
        if (found.ok() && found.value && found.value->tuning == riff.tuning) {
            return id;
        }
    }
    const auto kept = store->Keep(riff);
    if (!kept.ok()) {
        Tell(Doing::Keep, kept);
        return std::nullopt;
    }
    return kept.value;
}

std::optional<std::int64_t> TLibraryLink::KeptIdOf(std::string_view notes,
                                                   std::string_view tuning) {
    library::Library* store = Open(false, Doing::Read);
    if (store == nullptr) {
        return std::nullopt;
    }
    const auto same = store->KeptWithNotes(notes);
    if (!same.ok()) {
        Tell(Doing::Read, same);
        return std::nullopt;
    }
    // The fallback when no tuning agrees. If id 4 is in another tuning and id 7 in the wanted one,
    // the loop returns 7; without 7 it ends with 4, as value_or keeps the first id found.
    std::optional<std::int64_t> any;
    for (const std::int64_t id : same.value) {
        const auto found = store->Find(id);
        if (found.ok() && found.value) {
            if (found.value->tuning == tuning) {
                return id;
            }
            any = any.value_or(id);
        }
    }
    return any;
}

std::optional<sound::PracticeSettings> TLibraryLink::RecallSettings(
    const std::string& line, const sound::PracticeSettings& current) {
    const std::string notes = library::NotesKey(line);
    if (notes.empty()) {
        return std::nullopt;
    }
    // Opened as Doing::Open, so a failure gives the long message with the path, and a missing file
    // is not created just to read settings.
    library::Library* store = Open(false);
    std::optional<sound::PracticeSettings> recalled;
    if (store != nullptr) {
        const auto values = store->SettingsOf(notes);
        if (!values.ok()) {
            Tell(Doing::Read, values);
        } else {
            // Stored even when empty. Holds then fails for any values to save, so the first real
            // save is not skipped.
            stored_[notes] = values.value;
            if (!values.value.empty()) {
                recalled = library::ApplyValues(values.value, current);
            }
        }
    }
    // Recorded even without a library or settings of its own: this is the baseline by which
    // RememberSettings knows that nothing was changed.
    shown_[notes] = library::ValuesOf(recalled.value_or(current));
    return recalled;
}

void TLibraryLink::RememberSettings(const std::string& line,
                                    const sound::PracticeSettings& settings, bool played) {
    const std::string notes = library::NotesKey(line);
    if (notes.empty()) {
        return;
    }
    const library::SettingValues values = library::ValuesOf(settings);
    // A riff shown with values V and left at V without playing stops here. Played at V, it goes
    // on, and is saved unless stored_ already has V.
    if (const auto shown = shown_.find(notes);
        !played && shown != shown_.end() && shown->second == values) {
        return;  // only looked at
    }
    // Checked before Open, so settings already held cost neither an opening nor a write. shown_
    // still moves on, so that the next leaving is compared with these values.
    if (const auto stored = stored_.find(notes);
        stored != stored_.end() && Holds(stored->second, values)) {
        shown_[notes] = values;
        return;
    }
    library::Library* store = Open(true, Doing::SaveSettings);
    if (store == nullptr) {
        return;
    }
    // On failure both maps stay as they were, so the next call with these settings tries the write
    // again.
    if (const library::Status saved = store->SaveSettings(notes, values); !saved.ok()) {
        Tell(Doing::SaveSettings, saved);
        return;
    }
    // Merged name by name instead of replaced, so names recalled earlier but absent from `values`
    // stay in the copy.
    library::SettingValues& kept = stored_[notes];
    for (const auto& [name, value] : values) {
        kept[name] = value;
    }
    shown_[notes] = values;
}

bool TLibraryLink::LogTake(const library::Take& take) {
    // Tested before Open, which would otherwise create a library file for a take with nothing to
    // log.
    if (take.passes < 1) {
        return false;
    }
    library::Library* store = Open(true, Doing::LogTake);
    if (store == nullptr) {
        return false;
    }
    if (const library::Status logged = store->LogTake(take); !logged.ok()) {
        Tell(Doing::LogTake, logged);
        return false;
    }
    return true;
}
