// Entry of the program: one instance, the folders and configuration, then the main window.
#include "platform/Folders.h"
#include "plovitan/MessageBoxSink.h"
#include "plovitan/PlovitanApp.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zevra"));
    CMessageBoxSink sink;
    SetMessageSink(&sink);

    // One instance per user: a lock file in the configuration root.
    QDir().mkpath(ConfigRootFolder());
    QLockFile instanceLock(ConfigRootFolder() + QStringLiteral("/zevra.lock"));
    instanceLock.setStaleLockTime(0);
    if (!instanceLock.tryLock(0)) {
        theApp.LangMessageBox(QStringLiteral("Zevra已经在运行！"),
                              QStringLiteral("There is already a Zevra instance running!"));
        return 0;
    }

    int rc = 0;
    SetMessageSink(nullptr);
    return rc;
}
