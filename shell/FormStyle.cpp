#include "shell/FormStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

void ApplyDialogFont(QWidget* window) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    window->setFont(font);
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

QPushButton* MakeButton(QWidget* window, const QString& text, int left, int top, int width,
                        int height) {
    auto* button = new QPushButton(text, window);
    button->setAutoDefault(false);
    Place(button, left, top, width, height);
    return button;
}

void CenterOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
