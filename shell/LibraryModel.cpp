/*
 * Presents the kept riffs to a Qt view as a read-only table. The rows live in catalogue_, while
 * shown_ lists the positions of those that pass the filter, in sorted order; data and drags reach
 * a row through shown_. Each change to the rows, filter or order runs inside a model reset and
 * calls Select before the reset ends, so the view does not read stale positions. A reset drops the
 * view's selection, so a riff must be found again by its id through RowOf.
 */
#include "shell/LibraryModel.h"

#include <QDateTime>
#include <QMimeData>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "riffs/styles.h"
#include "riffs/tunings.h"
#include "shell/CarriedRiff.h"

namespace {

// Indexed by ColumnIndex, so the order must match that enum. A column added there without an entry
// here still compiles, but would sort by the zero value of library::Column.
constexpr std::array<library::Column, TLibraryModel::kColumns> kSortedBy = {
    library::Column::Name,         library::Column::Line,   library::Column::Tuning,
    library::Column::Style,        library::Column::KeptAt, library::Column::BestTempo,
    library::Column::PracticeTime, library::Column::Note,
};

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

TLibraryModel::TLibraryModel(QObject* parent) : QAbstractTableModel(parent) {}

QString TLibraryModel::PracticeTimeText(double seconds) {
    // Tested before rounding, so 0.3 seconds gives "0:00:00", not an empty text. Hours are neither
    // padded nor wrapped into days: 3661.5 rounds to 3662 and gives "1:01:02", and 90000 gives
    // "25:00:00".
    if (seconds <= 0) {
        return {};
    }
    const auto whole = static_cast<long long>(std::llround(seconds));
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString TLibraryModel::MomentText(std::int64_t secondsSince1970) {
    return QDateTime::fromSecsSinceEpoch(secondsSince1970)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString TLibraryModel::TuningText(const std::string& id) {
    const riffs::Tuning* tuning = riffs::FindTuning(id);
    if (tuning == nullptr) {
        return QString::fromStdString(id);
    }
    // "Drop D (D A D G B E)": the name, the strings are in the details.
    const QString caption = Text(tuning->caption);
    const qsizetype strings = caption.indexOf(QStringLiteral(" ("));
    // In the example the index is 6, which leaves "Drop D". Without " (" it is -1, and at the very
    // start 0; the whole caption is then used, so the cell is not left blank.
    return strings > 0 ? caption.left(strings) : caption;
}

QString TLibraryModel::StyleText(const std::string& id) {
    const riffs::Style* style = riffs::FindStyle(id);
    return style != nullptr ? Text(style->caption) : QString::fromStdString(id);
}

// Must follow every change to catalogue_, filter_ or the order, and run between beginResetModel
// and endResetModel, because it changes the row count.
void TLibraryModel::Select() {
    shown_ = catalogue_.Select(filter_, sortColumn_, ascending_);
}

void TLibraryModel::SetRows(std::vector<library::RiffRow> rows) {
    beginResetModel();
    catalogue_ = library::Catalogue(std::move(rows));
    Select();
    endResetModel();
}

void TLibraryModel::SetFilter(const library::Filter& filter) {
    beginResetModel();
    filter_ = filter;
    Select();
    endResetModel();
}

// Everything is selected anew, since a changed note or practice can move the row or make the
// filter hide it.
void TLibraryModel::Update(library::RiffRow row) {
    beginResetModel();
    catalogue_.Update(std::move(row));
    Select();
    endResetModel();
}

void TLibraryModel::Remove(std::int64_t id) {
    beginResetModel();
    catalogue_.Remove(id);
    Select();
    endResetModel();
}

void TLibraryModel::sort(int column, Qt::SortOrder order) {
    // Qt passes -1 for a view without a sort column; the order in use then stays.
    if (column < 0 || column >= kColumns) {
        return;
    }
    beginResetModel();
    sortColumn_ = kSortedBy[static_cast<std::size_t>(column)];
    ascending_ = order == Qt::AscendingOrder;
    Select();
    endResetModel();
}

const library::RiffRow& TLibraryModel::RowAt(int row) const {
    // at() throws std::out_of_range for a row not shown, a negative one included, as the cast
    // makes it huge. The reference points into catalogue_, so don't hold it across a change of the
    // rows.
    return catalogue_.Rows()[shown_.at(static_cast<std::size_t>(row))];
}

std::optional<int> TLibraryModel::RowOf(std::int64_t id) const {
    const std::optional<std::size_t> position = catalogue_.IndexOf(id);
    if (!position) {
        return std::nullopt;
    }
    // Turns a catalogue position back into a table row by a linear search: with shown_ {5, 2, 9},
    // position 2 is row 1.
    const auto found = std::find(shown_.begin(), shown_.end(), *position);
    if (found == shown_.end()) {
        return std::nullopt;
    }
    return static_cast<int>(found - shown_.begin());
}

int TLibraryModel::rowCount(const QModelIndex& parent) const {
    // Qt asks for the children of a cell too; a table has none, so a valid parent gives 0.
    return parent.isValid() ? 0 : Shown();
}

int TLibraryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant TLibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Shown()) {
        return {};
    }
    const library::RiffRow& row = RowAt(index.row());
    const library::KeptRiff& riff = row.riff;
    if (role == Qt::TextAlignmentRole) {
        const bool number =
            index.column() == BestTempoColumn || index.column() == PracticeTimeColumn;
        return static_cast<int>(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role == Qt::ToolTipRole) {
        if (index.column() == LineColumn) {
            return QString::fromStdString(riff.Line()).trimmed();
        }
        if (index.column() == NoteColumn && !riff.note.empty()) {
            return QString::fromStdString(riff.note);
        }
        return {};
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
        case NameColumn:
            return QString::fromStdString(riff.name);
        case LineColumn:
            return QString::fromStdString(riff.notes).trimmed();
        case TuningColumn:
            return TuningText(riff.tuning);
        case StyleColumn:
            return StyleText(riff.style);
        case KeptAtColumn:
            return MomentText(riff.keptAt);
        case BestTempoColumn:
            // A best tempo of 0 means none yet, and leaves the cell empty.
            return row.practice.bestTempo > 0 ? QString::number(row.practice.bestTempo) : QString();
        case PracticeTimeColumn:
            return PracticeTimeText(row.practice.seconds);
        case NoteColumn: {
            // Its first line; the whole note is in the details.
            const QString note = QString::fromStdString(riff.note);
            const qsizetype end = note.indexOf(u'\n');
            // "a\nb" becomes "a …", so the mark tells that more follows.
            return end < 0 ? note : note.left(end) + QStringLiteral(" …");
        }
        default:
            return {};
    }
}

QVariant TLibraryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Built once, at the first call, in the order of ColumnIndex.
    static const std::array<QString, kColumns> kHeaders = {
        QStringLiteral("Имя"),   QStringLiteral("Рифф"),     QStringLiteral("Строй"),
        QStringLiteral("Стиль"), QStringLiteral("Сохранён"), QStringLiteral("Лучший темп"),
        QStringLiteral("Время"), QStringLiteral("Заметка"),
    };
    return section >= 0 && section < kColumns ? kHeaders[static_cast<std::size_t>(section)]
                                              : QVariant();
}

Qt::ItemFlags TLibraryModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QMimeData* TLibraryModel::mimeData(const QModelIndexList& indexes) const {
    // A selected row arrives as one index per column, so two whole rows give sixteen. The set
    // reduces them to two and puts them in the order shown, whatever order they were selected in.
    std::set<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.row() < Shown()) {
            rows.insert(index.row());
        }
    }
    std::vector<const library::RiffRow*> riffs;
    for (const int row : rows) {
        riffs.push_back(&RowAt(row));
    }
    // With a null result Qt's views start no drag, so nothing is dragged until MimeDataOfRows is
    // set.
    if (riffs.empty() || !MimeDataOfRows) {
        return nullptr;
    }
    // The pointers lead into catalogue_ and hold only until its rows change, so the function must
    // not store them.
    return MimeDataOfRows(riffs);
}

QStringList TLibraryModel::mimeTypes() const {
    // Only declares the formats; the data itself comes from MimeDataOfRows, so the two must be
    // kept in step.
    return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

Qt::DropActions TLibraryModel::supportedDragActions() const {
    // Copy only: after a move, Qt's views would try to remove the dragged rows from the model.
    return Qt::CopyAction;
}
