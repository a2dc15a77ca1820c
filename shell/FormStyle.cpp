#include "shell/FormStyle.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <QWindow>

QFont DialogFont() {
    QFont font;
#ifdef Q_OS_WIN
    // On Windows "MS Sans Serif" is a bitmap font: Qt draws it only at the
    // pixel sizes the font file has (13 px for 8 points under Wine) and most
    // of its files have no Cyrillic letters, so the captions would mix two
    // fonts. "Microsoft Sans Serif", its outline twin with the same metrics
    // and Cyrillic, is in every Windows; Tahoma is the dialog font Wine has
    // in its place.
    font.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
#else
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
#endif
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

void ApplyDialogFont(QWidget* window) {
    window->setFont(DialogFont());
}

void Place(QWidget* control, int left, int top, int width, int height) {
    control->setGeometry(left, top, width, height);
}

QLabel* MakeLabel(QWidget* window, const QString& text, int left, int top, int width, int height) {
    auto* label = new QLabel(text, window);
    label->setFont(window->font());
    const int needed = label->sizeHint().width();
    Place(label, left, top, std::max(width, needed), std::max(height, label->sizeHint().height()));
    return label;
}

int CaptionRoom(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

void FitCaption(QPushButton* button) {
    const QString text = button->text();
    const int room = CaptionRoom(button);
    QFont font =
        button->parentWidget() != nullptr ? button->parentWidget()->font() : button->font();
    if (QFontMetrics(font).horizontalAdvance(text) <= room) {
        return;  // the window's font, as it is
    }
    // Narrower first, then smaller: a scalable font keeps its size, squeezed
    // a little; a bitmap font, which cannot be squeezed, comes in the next
    // size down.
    for (const int stretch : {97, 94, 91, 88}) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(text) <= room) {
            button->setFont(font);
            return;
        }
    }
    font.setStretch(QFont::Unstretched);
    for (qreal size = font.pointSizeF() - 0.25; size >= kSmallestCaptionPoints; size -= 0.25) {
        font.setPointSizeF(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= room) {
            break;
        }
    }
    button->setFont(font);
}

QPushButton* MakeButton(QWidget* window, const QString& text, int left, int top, int width,
                        int height) {
    auto* button = new QPushButton(text, window);
    button->setAutoDefault(false);
    Place(button, left, top, width, height);
    FitCaption(button);
    return button;
}

namespace {

// Watches its window until the window manager's frame is known, centres the
// window with it once, and goes away.
class CenterWhenFramed : public QObject {
public:
    static constexpr const char* kName = "toks-center-when-framed";

    explicit CenterWhenFramed(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QString::fromLatin1(kName));
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Paint && type != QEvent::WindowActivate && type != QEvent::Move) {
            return false;
        }
        const QWindow* handle = window_->windowHandle();
        if (handle == nullptr || handle->frameMargins().isNull()) {
            return false;
        }
        // Not from inside the window's own paint event: right after it.
        QMetaObject::invokeMethod(
            window_, [window = window_] { CenterOnScreen(window); }, Qt::QueuedConnection);
        window_->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

void CenterAgainWhenFramed(QWidget* window) {
    const QString name = QString::fromLatin1(CenterWhenFramed::kName);
    if (window->findChild<QObject*>(name, Qt::FindDirectChildrenOnly) == nullptr) {
        new CenterWhenFramed(window);
    }
}

QRect CentredClientGeometry(QSize client, QMargins frame, QRect available) {
    QRect outer(QPoint(), client.grownBy(frame));
    outer.moveCenter(available.center());
    return {outer.topLeft() + QPoint(frame.left(), frame.top()), client};
}

void CenterOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        return;
    }
    // The native window knows the frame as soon as the window manager has
    // added it; the widget's own idea of it can lag behind.
    const QWindow* handle = window->windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    window->setGeometry(CentredClientGeometry(window->size(), frame, screen->availableGeometry()));
}
