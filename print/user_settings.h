#pragma once
// What the window remembers for its user from one start to the next (the folder for reports
// saved as PDF files, the size of a pane): an ini file in the user's configuration folder
// ($XDG_CONFIG_HOME/rk/rk.ini). The inputs of a check stay in rk2.par as before.

#include <QSettings>

#include <memory>

namespace rk {

std::unique_ptr<QSettings> UserSettings();

}  // namespace rk
