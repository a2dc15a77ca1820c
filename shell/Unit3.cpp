#include "shell/Unit3.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "gp4/byte_items.h"
#include "gp4/song_file.h"
#include "gp4/song_template.h"
#include "saving/safe_writer.h"
#include "shell/FormStyle.h"
#include "shell/SaveDialog.h"
#include "shell/Unit1.h"

TForm3* Form3 = nullptr;

namespace {

QListWidget* MakeByteList(QWidget* window, int left, const std::vector<std::string>& items) {
    auto* list = new QListWidget(window);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false);  // the order of the items is the order of the bytes
    list->setUniformItemSizes(true);
    for (const std::string& item : items) {
        list->addItem(QString::fromStdString(item));
    }
    Place(list, left, 24, 65, 305);
    return list;
}

void AppendBytesOf(const QListWidget* list, std::vector<std::uint8_t>& bytes) {
    for (int row = 0; row < list->count(); ++row) {
        const QByteArray item = list->item(row)->text().toLatin1();
        bytes.push_back(gp4::ByteOfItem(std::string_view(item.constData(), item.size())));
    }
}

}  // namespace

TForm3::TForm3() {
    setWindowTitle(QStringLiteral("File"));
    setAttribute(Qt::WA_QuitOnClose, false);
    ApplyDialogFont(this);
    setGeometry(226, 121, 544, 375);

    Label1 = MakeLabel(this, QStringLiteral("Start"), 16, 8, 22, 13);
    Label2 = MakeLabel(this, QStringLiteral("Between"), 88, 8, 42, 13);
    Label3 = MakeLabel(this, QStringLiteral("End"), 160, 8, 19, 13);
    Label4 = MakeLabel(this, QStringLiteral("Label4"), 360, 272, 32, 13);
    Button1 = MakeButton(this, QStringLiteral("Button1"), 272, 24, 75, 25);
    ListBox1 = MakeByteList(this, 16, gp4::StoredItems(gp4::HeaderTemplate()));
    ListBox2 = MakeByteList(this, 88, {});
    ListBox3 = MakeByteList(this, 160, gp4::StoredItems(gp4::Trailer()));
    Memo1 = new QPlainTextEdit(QStringLiteral("Memo1"), this);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Place(Memo1, 256, 112, 185, 89);
    Button2 = MakeButton(this, QStringLiteral("Button2"), 256, 224, 75, 25);
    Button3 = MakeButton(this, QStringLiteral("Button3"), 256, 264, 75, 25);

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Filter = QStringLiteral("gp4|*.gp4");

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(Button3); });

    // Any change to the Start or End list drops the bytes kept for it.
    for (auto [list, cache] :
         {std::pair{ListBox1, &startBytes_}, std::pair{ListBox3, &endBytes_}}) {
        QAbstractItemModel* model = list->model();
        auto forget = [cache = cache] { cache->reset(); };
        connect(model, &QAbstractItemModel::rowsInserted, this, forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, forget);
        connect(model, &QAbstractItemModel::dataChanged, this, forget);
        connect(model, &QAbstractItemModel::modelReset, this, forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    }
}

TForm3::~TForm3() {
    delete SaveDialog1;
}

const std::vector<std::uint8_t>& TForm3::CachedBytes(
    QListWidget* list, std::optional<std::vector<std::uint8_t>>& cache) {
    if (!cache) {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(static_cast<std::size_t>(list->count()));
        AppendBytesOf(list, bytes);
        cache = std::move(bytes);
    }
    return *cache;
}

void TForm3::SetItems(QListWidget* list, const std::vector<std::string>& items) {
    // Riffs share most of their bytes (flags, string masks, note types), so
    // the list keeps its items and only the texts that differ are changed;
    // rebuilding a hundred items for every file would cost more than
    // writing the file.
    const int wanted = static_cast<int>(items.size());
    while (list->count() > wanted) {
        delete list->takeItem(list->count() - 1);
    }
    for (int row = 0; row < wanted; ++row) {
        const QString text = QString::fromStdString(items[static_cast<std::size_t>(row)]);
        if (row < list->count()) {
            QListWidgetItem* item = list->item(row);
            if (item->text() != text) {
                item->setText(text);
            }
        } else {
            list->addItem(text);
        }
    }
}

void TForm3::SetBetweenItems(const std::vector<std::string>& items) {
    SetItems(ListBox2, items);
}

void TForm3::SetSongParts(const gp4::SongParts& parts) {
    // The Start and End bytes kept are compared first: riffs of one kind
    // share them, so the lists hardly ever change.
    if (CachedBytes(ListBox1, startBytes_) != parts.header) {
        SetItems(ListBox1, gp4::StoredItems(parts.header));
    }
    SetItems(ListBox2, parts.measures);
    if (CachedBytes(ListBox3, endBytes_) != parts.trailer) {
        SetItems(ListBox3, gp4::StoredItems(parts.trailer));
    }
}

void TForm3::Button1Click(QObject* /*Sender*/) {
    const std::filesystem::path chosen(Form1->SaveDialog1->FileName.toStdU16String());
    const std::filesystem::path target =
        saving::TargetPath(chosen, Form1->CurrentRiffName.toStdString(), gp4::kFileExtension);

    const std::vector<std::uint8_t>& start = CachedBytes(ListBox1, startBytes_);
    const std::vector<std::uint8_t>& end = CachedBytes(ListBox3, endBytes_);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(start.size() + static_cast<std::size_t>(ListBox2->count()) + end.size());
    bytes.insert(bytes.end(), start.begin(), start.end());
    AppendBytesOf(ListBox2, bytes);
    bytes.insert(bytes.end(), end.begin(), end.end());

    batch_.push_back({target, std::move(bytes)});
    if (!batching_) {
        WriteBatch();
    }
}

void TForm3::BeginBatch() {
    batching_ = true;
    batch_.clear();
    FailedWrites.clear();
    Unflushed.clear();
}

void TForm3::WriteBatch() {
    batching_ = false;
    const std::vector<saving::FileToWrite> files = std::move(batch_);
    batch_.clear();
    saving::WriteResults results = saving::WriteFilesSafely(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (results.errors[i]) {
            FailedWrites.push_back({files[i].target, results.errors[i]});
        }
    }
    Unflushed.insert(Unflushed.end(), results.unflushed.begin(), results.unflushed.end());
}
