// Folder mapping, read from the environment on every call so tests can point it elsewhere.
#include "core/platform/Folders.h"

#include <QDir>

QString ConfigRootFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base) + QStringLiteral("/Zevra");
}

QString DefaultWorkPath() {
    return QDir::cleanPath(QDir::homePath()) + QStringLiteral("/Zevra");
}
