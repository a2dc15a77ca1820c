// What the four windows share: the classic 8-point dialog font, controls placed
// at fixed pixel positions, and centring on the screen.
#pragma once

#include <QMargins>
#include <QRect>
#include <QString>

class QFont;
class QLabel;
class QPushButton;
class QWidget;

// "MS Sans Serif" where the machine has it (on Windows its outline twin
// "Microsoft Sans Serif"), else the nearest sans serif, at 8 points: the
// font of every window, control and box of the program.
QFont DialogFont();

// Gives the window and all its controls the dialog font.
void ApplyDialogFont(QWidget* window);

// Places a control at its layout position. Labels grow to the right when the
// font in use is wider than the layout's, so a caption is never cut.
void Place(QWidget* control, int left, int top, int width, int height);

// The width a button's caption has: the button's less the style's frame and
// margins.
int CaptionRoom(const QPushButton* button);
// Keeps a button's size and gives its caption the window's font, narrowed or
// made smaller just enough for the caption to fit (never below
// kSmallestCaptionPoints), where the system's font is wider than the classic
// dialog font the sizes were made for.
inline constexpr double kSmallestCaptionPoints = 6.0;
void FitCaption(QPushButton* button);

QLabel* MakeLabel(QWidget* window, const QString& text, int left, int top, int width, int height);
// Makes a button at its layout position with its caption fitted.
QPushButton* MakeButton(QWidget* window, const QString& text, int left, int top, int width,
                        int height);

// Centres a top-level window, its frame included, on the screen it is on.
// The frame is that of the window manager; until the window manager has
// framed the window it counts as none.
void CenterOnScreen(QWidget* window);

// Centres the window once more as soon as the window manager has framed it:
// on X11 the frame is added after the window is shown, so the first centring
// leaves the frame off centre.
void CenterAgainWhenFramed(QWidget* window);

// Where a window's inner area of the given size goes so that the window with
// its frame is centred in the available area.
QRect CentredClientGeometry(QSize client, QMargins frame, QRect available);
