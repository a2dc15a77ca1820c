// The File window: never shown, it holds the three lists of byte items every
// saved song is assembled from (Start: the header, Between: the riff being
// saved, End: the trailer) and writes them out as one file.
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gp4/song_file.h"
#include "saving/safe_writer.h"
#include "shell/SaveReport.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TSaveDialog;

class TForm3 : public QWidget {
public:
    TForm3();
    ~TForm3() override;

    QPushButton* Button1;
    TSaveDialog* SaveDialog1;
    QListWidget* ListBox1;  // Start
    QLabel* Label1;
    QListWidget* ListBox2;  // Between
    QListWidget* ListBox3;  // End
    QLabel* Label2;
    QLabel* Label3;
    QPlainTextEdit* Memo1;
    QPushButton* Button2;
    QPushButton* Button3;
    QLabel* Label4;

    // Writes Start, Between and End as one file named after the Main window's
    // chosen path and current riff name. A file that cannot be written is
    // added to FailedWrites; nothing is shown here. Between BeginBatch and
    // WriteBatch the file is assembled now and written with the others.
    void Button1Click(QObject* Sender);

    // Songs saved together are written as one batch: each folder is flushed
    // to the disk once rather than once a song. WriteBatch writes them in the
    // order they were assembled and fills FailedWrites and Unflushed.
    void BeginBatch();
    void WriteBatch();
    // Bound to buttons nobody can reach: the window is never shown.
    void Button2Click(QObject* /*Sender*/) {}
    void Button3Click(QObject* /*Sender*/) {}

    // Replaces the Between list with the given items.
    void SetBetweenItems(const std::vector<std::string>& items);

    // Puts a riff's song into the lists: its measures into Between, its
    // header into Start and what follows its measures into End where they
    // differ from what those hold (a riff in bars has a header of its own
    // bars and nothing after them).
    void SetSongParts(const gp4::SongParts& parts);

    std::vector<FailedWrite> FailedWrites;
    // Folders whose songs are in place but not yet safe from a power cut.
    std::vector<saving::UnflushedFolder> Unflushed;

private:
    const std::vector<std::uint8_t>& CachedBytes(QListWidget* list,
                                                 std::optional<std::vector<std::uint8_t>>& cache);
    static void SetItems(QListWidget* list, const std::vector<std::string>& items);

    // The Start and End lists hardly ever change, so their bytes are kept
    // until they do.
    std::optional<std::vector<std::uint8_t>> startBytes_;
    std::optional<std::vector<std::uint8_t>> endBytes_;
    bool batching_ = false;
    std::vector<saving::FileToWrite> batch_;
};

extern TForm3* Form3;
