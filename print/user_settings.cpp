/*
 * Opens the user's ini-format QSettings, with organization and application both named rk.
 */
#include "print/user_settings.h"

namespace rk {

std::unique_ptr<QSettings> UserSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("rk"),
                                       QStringLiteral("rk"));
}

}  // namespace rk
