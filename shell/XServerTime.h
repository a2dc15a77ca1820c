// The X server's time as the program's X connection knows it. Qt takes the
// time of events other programs send as the server's time when it is later
// than the last one it saw; a drop target that sends a bogus time (some file
// managers send Unix seconds) moves it into the future, and the server then
// refuses every later claim of the clipboard as made "in the future", so
// copying stops working for the rest of the run.
#pragma once

// Brings the connection's time back to the server's own when it is ahead of
// it. Does nothing on other platforms than X11. True when it was repaired.
bool RepairXServerTime();
