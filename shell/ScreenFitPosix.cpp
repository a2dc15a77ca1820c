#include "shell/ScreenFit.h"

// The window manager tells Qt the frame it draws.
void MoveWholeOntoScreen(QWidget& window) {
    MoveWholeOntoScreenByQtsFrame(window);
}
