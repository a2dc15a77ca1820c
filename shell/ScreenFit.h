// Keeping a window whole on the screen, by its outer frame as the system
// draws it. Qt's own idea of a frame fell short of what Wine draws at 150 %
// (LogPixels 144): borders Qt took for none put the Practice window's edge
// past the screen's. One file per system says where the frame is.
#pragma once

class QWidget;

// Moves a shown top-level window, if need be, so that its frame lies within
// the available part of its screen (its left and top edge first, should it
// be larger than that).
void MoveWholeOntoScreen(QWidget& window);

// The same by the frame as Qt knows it: from the window manager on X11.
void MoveWholeOntoScreenByQtsFrame(QWidget& window);
