// The Library window's table: the kept riffs of a library::Catalogue that
// its filter lets through, in the order of the column it is sorted by. The
// catalogue filters and sorts in memory; the model gives the view the texts
// of the rows it shows, so ten thousand riffs cost no more to show than the
// few that fit.
#pragma once

#include <QAbstractTableModel>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "library/catalogue.h"

class TLibraryModel : public QAbstractTableModel {
public:
    // The columns, left to right.
    enum ColumnIndex {
        NameColumn,
        LineColumn,
        TuningColumn,
        StyleColumn,
        KeptAtColumn,
        BestTempoColumn,
        PracticeTimeColumn,
        NoteColumn,
        kColumns
    };

    explicit TLibraryModel(QObject* parent = nullptr);

    // Every kept riff, as read from the library; the filter and the order
    // stay.
    void SetRows(std::vector<library::RiffRow> rows);
    void SetFilter(const library::Filter& filter);
    const library::Filter& Filter() const { return filter_; }
    const library::Catalogue& Catalogue() const { return catalogue_; }

    // A riff whose note, tags or practice changed, or that was removed.
    void Update(library::RiffRow row);
    void Remove(std::int64_t id);

    // The riff shown in a row, and the row a riff is shown in (none when the
    // filter hides it or it is not kept).
    const library::RiffRow& RowAt(int row) const;
    std::optional<int> RowOf(std::int64_t id) const;
    // How many riffs are shown, and kept.
    int Shown() const { return static_cast<int>(shown_.size()); }
    int Kept() const { return static_cast<int>(catalogue_.Rows().size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // A drag of rows: what MimeDataOfRows makes of the riffs, in the order
    // shown.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDragActions() const override;
    std::function<QMimeData*(const std::vector<const library::RiffRow*>& rows)> MimeDataOfRows;

    // "0:12:30", and "" for no time.
    static QString PracticeTimeText(double seconds);
    // "2025-03-14 18:02", in local time.
    static QString MomentText(std::int64_t secondsSince1970);
    // The tuning's name without its strings ("Drop D"), and the style's
    // caption; the id itself for one this program does not know.
    static QString TuningText(const std::string& id);
    static QString StyleText(const std::string& id);

private:
    void Select();

    library::Catalogue catalogue_;
    library::Filter filter_;
    library::Column sortColumn_ = library::Column::KeptAt;
    bool ascending_ = false;
    std::vector<std::size_t> shown_;  // positions in the catalogue's rows
};
