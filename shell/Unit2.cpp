#include "shell/Unit2.h"

#include <QCloseEvent>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <QWindow>

#include <stdexcept>

#include "shell/FormStyle.h"

TForm2* Form2 = nullptr;

void TProgressBar::SetMin(int value) {
    if (value > maximum()) {
        throw std::out_of_range("Значение вне допустимого диапазона: минимум индикатора (" +
                                std::to_string(value) + ") больше максимума (" +
                                std::to_string(maximum()) + ").");
    }
    setMinimum(value);
}

void TProgressBar::SetMax(int value) {
    if (value < minimum()) {
        throw std::out_of_range("Значение вне допустимого диапазона: максимум индикатора (" +
                                std::to_string(value) + ") меньше минимума (" +
                                std::to_string(minimum()) + ").");
    }
    setMaximum(value);
}

void TProgressBar::paintEvent(QPaintEvent* event) {
    if (minimum() != maximum()) {
        QProgressBar::paintEvent(event);
        return;
    }
    // The range and position stay as set; only the picture is that of a bar
    // at its start.
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    option.maximum = option.minimum + 1;
    option.progress = option.minimum;
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_ProgressBar, option);
}

TForm2::TForm2() {
    setWindowTitle(QStringLiteral("Идет создание риффов"));
    // A tool window: small caption bar, fixed size, a close button only.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(166, 30);
    ApplyDialogFont(this);

    ProgressBar1 = new TProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(50);
    ProgressBar1->setTextVisible(false);  // one smooth, continuous bar
    Place(ProgressBar1, 8, 8, 150, 16);
}

void TForm2::ShowOver(QWidget* owner) {
    winId();  // gives the window its native handle, so it can be tied to the owner
    if (owner != nullptr && windowHandle() != nullptr) {
        windowHandle()->setTransientParent(owner->windowHandle());
    }
    show();
    CenterOnScreen(this);
    CenterAgainWhenFramed(this);
    raise();
}

void TForm2::closeEvent(QCloseEvent* event) {
    // The window goes away by itself when the run ends; closing it earlier
    // would only hide how far the run has got.
    event->ignore();
}
