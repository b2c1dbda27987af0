// Entry of the program: one instance, the folders and configuration, then the main window.
#include "platform/Folders.h"
#include "plovitan/MessageBoxSink.h"
#include "plovitan/PlovitanApp.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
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

    theApp.m_folderPicker = [](const QString& title, const QString& startFolder) {
        return QFileDialog::getExistingDirectory(nullptr, title, startFolder);
    };
    int rc = 1;
    if (theApp.InitFoldersAndConfig()) {
        rc = 0;
        // Written back only after a finished start-up, so that an aborted one never replaces the
        // file with an empty record.
        theApp.WriteUserConfig(theApp.GetNetUserIniPath());
    }
    SetMessageSink(nullptr);
    return rc;
}
