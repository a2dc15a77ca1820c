// Telling the user which songs could not be saved, and why.
#pragma once

#include <QString>

#include <filesystem>
#include <system_error>
#include <vector>

struct FailedWrite {
    std::filesystem::path target;
    std::error_code error;
};

// The reason of a failed write as a short Russian phrase.
QString DescribeWriteError(std::error_code error);

// One message listing every failed target with its reason.
QString SaveFailureReport(const std::vector<FailedWrite>& failures);

// A path as the user's system spells it.
QString DisplayPath(const std::filesystem::path& path);
