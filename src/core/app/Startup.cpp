// Start-up and shut-down of the program, the single-instance guard, the recent-file list and the
// opening of documents.
#include "core/app/PlovitanApp.h"

#include "core/app/AppStartup.h"
#include "core/app/AppWindow.h"
#include "core/app/DataFolderPrivacy.h"
#include "core/app/KeepAlive.h"
#include "core/app/LockRefusal.h"
#include "core/base/AppPaths.h"
#include "core/base/DataNames.h"
#include "core/base/ImageFileCheck.h"
#include "core/cloud/CloudRequest.h"
#include "core/cloud/CloudSession.h"
#include "core/database/PatientDB.h"
#include "core/patient/ChangeJournal.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Format.h"
#include "core/platform/LockFiles.h"
#include "core/platform/Messages.h"
#include "core/platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

constexpr int kRecentFileCount = 5;
constexpr char kRecentFileGroup[] = "Recent File List";
constexpr CLangText kUnwritableWithChange{
    "数据文件夹'%s'无法写入，而其中一次被中断的更改尚待完成。\n"
    "在此文件夹可以写入、更改完成之前，Zevra不会打开它。",
    "The data folder '%s' cannot be written, and a change to it that was cut short is still to be "
    "settled.\nZevra does not open this folder until it can be written and the change is settled."};
} // namespace

CPlovitanApp::CPlovitanApp() {
    // Only the program's own object; others (in tests) keep their records to themselves.
    if (this != &theApp)
        return;
    InstallAppRecords(&m_config, &m_strWorkPath);
    // Whoever signs in or out (the sign-in request included), the Login button shows it.
    CloudInstallAccountRecord(&m_loginInfo, [this] { ShowLoginOnButton(); });
}

CPlovitanApp::~CPlovitanApp() {
    if (this != &theApp)
        return;
    InstallAppRecords(nullptr, nullptr);
    CloudInstallAccountRecord(nullptr, nullptr);
}

bool CPlovitanApp::InitInstance(const CStartupHooks& hooks) {
    m_bRefused = false;
    m_bConfigReady = false;
    m_bQuitRequested = false;
    // Patient records are health data: whatever the program creates is the user's alone.
    ::umask(S_IRWXG | S_IRWXO);

    m_startupStep = CStartupStep::InstanceGuard;
    if (CheckSingleInstance()) {
        m_bRefused = true;
        return false;
    }

    m_startupStep = CStartupStep::Profile;
    const auto profile = OpenProfile();
    profile->beginGroup(QLatin1String(kRecentFileGroup));
    m_recentFiles.clear();
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString file = profile->value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty())
            m_recentFiles << file;
    }
    profile->endGroup();
    ApplyImageAllocationLimit(*profile);
    CloudApplyDeadlineSettings(*profile);

    m_startupStep = CStartupStep::FoldersAndConfig;
    if (!InitFoldersAndConfig())
        return false;
    if (!LockDataFolder()) {
        m_bRefused = true;
        return false;
    }
    m_bConfigReady = true;

    m_startupStep = CStartupStep::PatientDatabase;
    {
        CPatientDB db;
        if (!SetupPatientDataBase(db))
            return false;
    }

    m_startupStep = CStartupStep::MainWindow;
    if (!hooks.createMainWindow || !hooks.createMainWindow()) {
        LangMessageBox(QStringLiteral("创建Zevra主窗口失败！"),
                       QStringLiteral("Failed to create main frame of Zevra!"));
        return false;
    }
    m_startupStep = CStartupStep::ShowMainWindow;
    if (hooks.showMainWindow)
        hooks.showMainWindow();

    m_startupStep = CStartupStep::SignIn;
    if (hooks.signIn && !hooks.signIn())
        return false;
    m_startupStep = CStartupStep::PatientBrowser;
    if (hooks.browsePatients)
        hooks.browsePatients();

    m_startupStep = CStartupStep::Running;
    return true;
}

int CPlovitanApp::ExitInstance() {
    StopKeepAliveTimer();
    m_pKeepAlive.reset();
    // A refused second start owns nothing; a start-up that stopped before the configuration was
    // read holds empty values that must not replace the file of the last good run.
    if (!m_bRefused && m_bConfigReady) {
        WriteUserConfig(GetNetUserIniPath());
        BackupUserData(false);
        const auto profile = OpenProfile();
        profile->remove(QLatin1String(kRecentFileGroup));
        profile->beginGroup(QLatin1String(kRecentFileGroup));
        for (int i = 0; i < m_recentFiles.size(); ++i)
            profile->setValue(QStringLiteral("File%1").arg(i + 1), m_recentFiles[i]);
        profile->endGroup();
    }
    m_pDataFolderLock.reset();
    m_pInstanceLock.reset();
    return 0;
}

bool CPlovitanApp::CheckSingleInstance() {
    if (m_pInstanceLock)
        return false;
    QDir().mkpath(GetConfigRoot());
    auto lock = std::make_unique<CLockFile>(GetConfigRoot() + QStringLiteral("/zevra.lock"));
    const CLockTake taken = lock->TryLock();
    if (taken == CLockTake::Taken) {
        m_pInstanceLock = std::move(lock);
        return false;
    }
    // Where the folder cannot be made or nothing can be written there, no lock is needed: the folder
    // steps report the folder.
    if (taken == CLockTake::Failed &&
        (!QFileInfo(GetConfigRoot()).isDir() || NothingCanBeWrittenIn(GetConfigRoot())))
        return false;
    ShowMessage(LockRefusalText(*lock, taken, QString()));
    return true;
}

bool CPlovitanApp::LockDataFolder() {
    const QString folder = GetUserDataFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return true; // nothing to guard; the folder steps report a missing folder
    const QString lockPath = folder + QLatin1String(kDataFolderLockName);
    if (m_pDataFolderLock && m_pDataFolderLock->FileName() == lockPath)
        return true;
    auto lock = std::make_unique<CLockFile>(lockPath);
    const CLockTake taken = lock->TryLock();
    // A folder where nothing can be written (a read-only mount) opens without a lock, as nothing
    // there can change; but a change a crash cut short cannot be settled there either, and the
    // folder would open with part of it.
    if (taken == CLockTake::Failed && NothingCanBeWrittenIn(folder)) {
        if (HasInterruptedChanges(folder)) {
            LangMessageBoxStr(kUnwritableWithChange, folder);
            return false;
        }
        return true;
    }
    if (taken != CLockTake::Taken) {
        ShowMessage(LockRefusalText(*lock, taken, folder));
        return false;
    }
    // A restore, import or download cut short by a crash is finished or undone before anything
    // opens the folder (at start, sign-in or in the Option dialog). One that cannot be settled
    // stays journalled, and the folder stays closed: what is in it may be half of that change.
    change_recovery_failure failure;
    if (!RecoverInterruptedChanges(folder, &failure)) {
        ShowMessage(UnsettledChangeText(folder, failure));
        return false;
    }
    // What an earlier version (or a copy) left readable by other accounts is closed, once.
    MakeDataFolderPrivateOnce(folder);
    m_pDataFolderLock = std::move(lock);
    return true;
}

bool CPlovitanApp::OpenDocument(const QString& path) {
    if (!m_pAppWindow)
        return false;
    const bool opened = m_pAppWindow->OpenDocumentFile(path);
    if (opened && !path.isEmpty())
        AddToRecentFileList(path);
    return opened;
}

void CPlovitanApp::AddToRecentFileList(const QString& path) {
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFileCount)
        m_recentFiles.removeLast();
}

void CPlovitanApp::Quit() {
    m_bQuitRequested = true;
    // Does nothing before the message loop runs; the start-up's caller then leaves it out.
    QCoreApplication::quit();
}
