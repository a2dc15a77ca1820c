#include "shell/QtDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QMimeDatabase>
#include <QSpacerItem>

namespace {

// Keeps a dialog's icon provider until the dialog's children are gone: the
// dialog's file system model, created before this holder, goes first.
class IconProviderHolder : public QObject {
public:
    explicit IconProviderHolder(QObject* dialog) : QObject(dialog) {}
    NameOnlyIconProvider provider;
};

// Message boxes size themselves to their text; a short text would leave too
// little room for the caption in the title bar.
constexpr int kMessageBoxMinimumWidth = 240;

}  // namespace

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot()) {
        return icon(Drive);
    }
    if (info.isDir()) {
        return icon(Folder);
    }
    return icon(File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    // Kinds in the program's language: Qt's translations lack these.
    if (info.isRoot()) {
        return QStringLiteral("Диск");
    }
    if (info.isDir()) {
        return QStringLiteral("Папка");
    }
    if (info.isFile()) {
        // By the name's extension only: MatchExtension never opens the file.
        const QMimeType mime =
            QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
    if (info.isSymLink()) {
        return QStringLiteral("Ярлык");  // to nothing that exists
    }
    return QStringLiteral("Неизвестный");
}

std::unique_ptr<QFileDialog> MakeSaveFileDialog(QWidget* parent, const QString& fileName) {
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), fileName, QString());
    // Set before the event loop runs: the first entries reach the list there.
    dialog->setIconProvider(&(new IconProviderHolder(dialog.get()))->provider);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setSupportedSchemes({QStringLiteral("file")});
    return dialog;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, QWidget* parent,
                                            const QString& caption, const QString& text,
                                            const QString& details) {
    auto box = std::make_unique<QMessageBox>(icon, caption, text, QMessageBox::Ok, parent);
    if (!details.isEmpty()) {
        box->setDetailedText(details);
    }
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(
            new QSpacerItem(kMessageBoxMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}
