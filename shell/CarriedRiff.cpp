#include "shell/CarriedRiff.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

#include "musicxml/musicxml_file.h"
#include "riffs/beats.h"
#include "shell/RiffList.h"
#include "shell/XServerTime.h"
#include "tab/tab.h"

QString LinesText(const std::vector<CarriedRiff>& riffs) {
    QStringList lines;
    for (const CarriedRiff& riff : riffs) {
        lines << QString::fromStdString(riff.line);
    }
    return lines.join(u'\n');
}

std::string TabTextOf(const std::vector<CarriedRiff>& riffs) {
    std::string text;
    for (std::size_t first = 0; first < riffs.size();) {
        std::vector<std::string> lines;
        std::size_t next = first;
        while (next < riffs.size() && *riffs[next].tuning == *riffs[first].tuning) {
            lines.push_back(riffs[next++].line);
        }
        if (!text.empty()) {
            text += '\n';
        }
        text += tab::TabText(lines, *riffs[first].tuning);
        first = next;
    }
    return text;
}

QMimeData* MimeDataOf(const std::vector<CarriedRiff>& riffs, const QList<QUrl>& files) {
    auto* data = new QMimeData();
    data->setText(LinesText(riffs));
    if (riffs.size() == 1) {
        const std::string score = musicxml::ScoreOfLine(
            riffs.front().line, riffs::kQuartersPerMinute, *riffs.front().tuning);
        data->setData(TRiffList::kMusicXmlMimeType,
                      QByteArray(score.data(), static_cast<qsizetype>(score.size())));
    }
    if (!files.isEmpty()) {
        data->setUrls(files);
    }
    return data;
}

void CopyRiffs(const std::vector<CarriedRiff>& riffs) {
    if (riffs.empty()) {
        return;
    }
    // A drop target may have left the connection's time in the future,
    // where the server refuses the claim of the clipboard.
    RepairXServerTime();
    QGuiApplication::clipboard()->setMimeData(MimeDataOf(riffs));
}

void CopyRiffsAsTab(const std::vector<CarriedRiff>& riffs) {
    if (riffs.empty()) {
        return;
    }
    RepairXServerTime();
    QGuiApplication::clipboard()->setText(QString::fromStdString(TabTextOf(riffs)));
}
