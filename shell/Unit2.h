// The Progress window: shown while riffs are generated, counting them.
#pragma once

#include <QProgressBar>
#include <QWidget>

// A progress bar that refuses a range whose maximum lies below its minimum,
// instead of quietly narrowing the range the way QProgressBar does. A range
// of one value (a run of one riff) is drawn as an empty bar: Qt would draw
// it as a moving "busy" bar.
class TProgressBar : public QProgressBar {
public:
    explicit TProgressBar(QWidget* parent) : QProgressBar(parent) {}

    void SetMin(int value);
    void SetMax(int value);  // throws std::out_of_range when below the minimum
    void SetPosition(int value) { setValue(value); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TForm2 : public QWidget {
public:
    TForm2();

    TProgressBar* ProgressBar1;

    // Shows the window centred on the screen, above the given window.
    void ShowOver(QWidget* owner);

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TForm2* Form2;
