// Telling the user which songs could not be saved, and why.
#pragma once

#include <QString>

#include <filesystem>
#include <system_error>
#include <vector>

#include "saving/safe_writer.h"

struct FailedWrite {
    std::filesystem::path target;
    std::error_code error;
};

// The reason given for a target the writer refused to replace because it is
// read-only.
inline constexpr char16_t kReadOnlyTargetReason[] = u"файл только для чтения";

// The reason of a failed write as a short Russian phrase. Some errors mean
// different things depending on whether the target's folder exists, so the
// folder is looked at when the error is described.
QString DescribeWriteError(std::error_code error, const std::filesystem::path& target);

// "1 рифф не сохранён", "3 риффа не сохранены", "11 риффов не сохранены".
QString RiffsNotSaved(qsizetype count);

struct SaveFailureMessage {
    // Short enough for any screen: one line per folder and reason, with a
    // few file names.
    QString text;
    // Every failed file with its reason; empty when the text already names
    // every file in full.
    QString details;
};

SaveFailureMessage SaveFailureReport(const std::vector<FailedWrite>& failures);

// The files are saved, but a folder could not be flushed to the disk: said
// once per save, naming the folders and the reason.
QString UnflushedFoldersReport(const std::vector<saving::UnflushedFolder>& unflushed);

// A path as the user's system spells it.
QString DisplayPath(const std::filesystem::path& path);
