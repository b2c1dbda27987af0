// The main window's system commands: Help (the quick user manual beside the program), Update,
// Login (sign-in or the account panel), Cloud Patients, Option, Restore, the application menu's Exit and
// the About and Cloud Patients aliases no ribbon element carries.
#include "gui/shell/MainFrame.h"

#include "core/app/PlovitanApp.h"
#include "core/base/CommandIds.h"
#include "core/database/Patient.h"
#include "core/engine/CephEngine.h"
#include "core/platform/DesktopOpen.h"
#include "gui/cloud/PatientCloudDlg.h"
#include "gui/patient/RestoreDlg.h"
#include "gui/shell/AppSettingOption.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/IPatientPane.h"
#include "gui/widgets/RibbonBar.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QToolButton>

namespace {

// Shows the About dialog like "About"; no ribbon element carries it.
constexpr int kAboutAliasCommand = 32889;
// Runs the cloud patient dialog like "Cloud Patients"; no ribbon element carries it.
constexpr int kCloudPatientAliasCommand = 32953;

} // namespace

QString HelpManualPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Zevra quick user manual.pdf");
}

void CMainFrame::RegisterSystemCommands() {
    SetCommandHandler(ID_BUTTON_SYS_HELP, [this] { OnHelp(); });
    SetCommandHandler(ID_BUTTON_SYS_UPDATE, [] {
        theApp.LangMessageBox(QString::fromUtf8("Zevra已经是最新版本！"),
                              QStringLiteral("Zevra is the newest version!"));
    });
    SetCommandHandler(kAboutAliasCommand, [] { theApp.OnAppAbout(); });
    SetCommandHandler(ID_APP_EXIT, [this] { OnClose(); });
    SetCommandHandler(ID_BUTTON_SYSTEM_SETTING, [this] {
        const QString folder = theApp.GetUserDataFolder();
        // The views write into the folder they were opened from: they close (each modified one
        // asks) before another folder is taken, and one kept open keeps the old folder.
        RunOptionDialog(this, [this] { return CloseAllViews(); });
        if (theApp.GetUserDataFolder() != folder)
            OnDataFolderChanged();
    });
    SetCommandHandler(ID_BUTTON_SYS_RESTORE, [] { RunRestoreDialog(); });
    SetCommandHandler(ID_BUTTON_USER_LOGIN, [this] { OnUserLogin(); });
    SetCommandHandler(ID_BUTTON_CLOUD_PATIENT, [this] { RunPatientCloudDialog(this); });
    SetCommandHandler(kCloudPatientAliasCommand, [this] { RunPatientCloudDialog(this); });
}

void CMainFrame::OnDataFolderChanged() {
    // The open patient's rows and files are in the old folder: nothing may write them from here.
    if (m_pPatientPane) {
        m_pPatientPane->GetPatient() = CPatient();
        m_pPatientPane->RefreshTree();
    }
    // Norm samples and custom methods now come from the new folder's measurement database, which
    // the engine makes there when it is missing, as at the first start.
    m_cephEngine.ReopenMeasurementDb();
    UpdateCommandUI();
}

void CMainFrame::OnUserLogin() {
    if (!m_pLoginButton)
        return;
    if (theApp.m_loginInfo.state != 3) {
        if (FrameLinks().runSignIn)
            FrameLinks().runSignIn();
        return;
    }
    if (!m_pUserPanel) {
        if (FrameLinks().createUserPanel)
            m_pUserPanel = FrameLinks().createUserPanel([this] { return LoginButtonRect(); }, this);
        if (!m_pUserPanel) {
            theApp.LangMessageBox(QString::fromUtf8("创建用户属性窗口失败！"),
                                  QStringLiteral("Create user property window failed!"));
            return;
        }
    }
    // It hides again on a click outside it (eventFilter).
    m_pUserPanel->show();
    m_pUserPanel->raise();
}

QRect CMainFrame::LoginButtonRect() const {
    if (!m_wndRibbonBar || !m_pLoginButton)
        return QRect();
    for (QToolButton* element : m_wndRibbonBar->GetTabElements())
        if (element->defaultAction() == m_pLoginButton && element->isVisible())
            return QRect(element->mapToGlobal(QPoint(0, 0)), element->size());
    return QRect();
}

void CMainFrame::OnHelp() {
    const QString program = QCoreApplication::applicationFilePath();
    if (program.lastIndexOf(QLatin1Char('/')) < 0) {
        theApp.LangMessageBoxStr(QString::fromUtf8("帮助文档路径'%s'不正确！"),
                                 QStringLiteral("Help document file path '%s' is incorrect!"), program);
        return;
    }
    const QString manual = HelpManualPath();
    if (!QFileInfo(manual).isFile()) {
        theApp.LangMessageBoxStr(QString::fromUtf8("帮助文档'%s'不存在！"),
                                 QStringLiteral("Help document file '%s' isn't existed!"), manual);
        return;
    }
    OpenWithDesktop(manual);
}
