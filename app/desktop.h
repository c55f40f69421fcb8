#pragma once
// What rk needs of the desktop before and around its window: a display (or Qt's offscreen
// platform when there is none), message boxes, the program icon and Qt's German texts.

class QIcon;

namespace rk {

/// Chooses Qt's platform before the QApplication is created: the offscreen platform when no
/// display is named, else the window system with the offscreen platform as fallback (a display
/// that is named but cannot be reached).
void PrepareDisplay();

/// After the QApplication is created: true when it runs without a display.
bool RunsWithoutDisplay();

/// Shows every message box of the program as a modal QMessageBox with the program's title.
void InstallWindowMessageBoxes();

/// The program icon with each of its drawn sizes from 16 to 256 pixels, so that every window
/// manager, taskbar and switcher finds the size it shows.
QIcon ProgramIcon();

/// Loads Qt's German texts for its own dialogs and buttons ("Abbrechen", "Schließen", the file
/// dialogs). False when Qt's translations are not installed (the texts stay English).
bool InstallGermanTranslations();

/// Keeps the offscreen platform's notes about itself off stderr, where a calling program reads
/// the program's own messages.
void QuietOffscreenNotes();

}  // namespace rk
