// What the four windows share: the classic 8-point dialog font, controls placed
// at fixed pixel positions, and centring on the screen.
#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// "MS Sans Serif" where the machine has it, else the nearest sans serif, at
// 8 points, for the window and all its controls.
void ApplyDialogFont(QWidget* window);

// Places a control at its layout position. Labels grow to the right when the
// font in use is wider than the layout's, so a caption is never cut.
void Place(QWidget* control, int left, int top, int width, int height);

QLabel* MakeLabel(QWidget* window, const QString& text, int left, int top, int width, int height);
QPushButton* MakeButton(QWidget* window, const QString& text, int left, int top, int width,
                        int height);

// Centres a top-level window on the screen it is on.
void CenterOnScreen(QWidget* window);
