#pragma once
// What rk needs of the desktop before and around its window: a display (or Qt's offscreen
// platform when there is none) and message boxes.

namespace rk {

/// True when there is no display to show windows on; then Qt is told to use its offscreen
/// platform. Call before the QApplication is created.
bool PrepareDisplay();

/// Shows every message box of the program as a modal QMessageBox with the program's title.
void InstallWindowMessageBoxes();

/// Keeps the offscreen platform's notes about itself off stderr, where a calling program reads
/// the program's own messages.
void QuietOffscreenNotes();

}  // namespace rk
