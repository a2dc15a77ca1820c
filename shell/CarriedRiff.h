// A riff as it is played, copied, dragged and saved from a window: its line,
// the tuning it is played in, and the name its files take. The Main window's
// lines are in the tuning chosen now and named after themselves; a kept riff
// is in the tuning it was kept in, and where riffs of one name are saved
// together each file is told apart by the riff's id in the library.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <string>
#include <vector>

#include "riffs/tunings.h"

class QMimeData;

struct CarriedRiff {
    std::string line;
    const riffs::Tuning* tuning = &riffs::StandardTuning();
    // The riff part of its files' names: "Riff3" gives take(Riff3).mid.
    std::string fileName;
};

// The lines one per line, without a line break after the last, as the riff
// list copies them.
QString LinesText(const std::vector<CarriedRiff>& riffs);
// The riffs as plain-text guitar tab, one block per riff, as the riff list
// copies them; riffs in one tuning run under one line naming it.
std::string TabTextOf(const std::vector<CarriedRiff>& riffs);
// What a copy or a drag carries: the lines as text, a single riff's MusicXML
// score beside them, and the files given (none for a copy).
QMimeData* MimeDataOf(const std::vector<CarriedRiff>& riffs, const QList<QUrl>& files = {});
// Puts MimeDataOf the riffs on the clipboard; nothing when there are none.
void CopyRiffs(const std::vector<CarriedRiff>& riffs);
void CopyRiffsAsTab(const std::vector<CarriedRiff>& riffs);
