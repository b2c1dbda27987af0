/*
 * Each call hands the caller its own QSettings on the program's fixed profile.
 */
#include "core/platform/Settings.h"

std::unique_ptr<QSettings> OpenProfile() {
    return std::make_unique<QSettings>(QStringLiteral("Local AppWizard Generated Applications"),
                                       QStringLiteral("Plovitan"));
}
