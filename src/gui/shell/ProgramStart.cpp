// The run of the program: the message routing, start-up with the main window and the dialogs of
// sign-in and the patient browser, the message loop and shut-down.
#include "gui/shell/ProgramStart.h"

#include "core/app/AppStartup.h"
#include "core/app/PlovitanApp.h"
#include "gui/cloud/SignInLink.h"
#include "gui/cloud/UserPropertyDlg.h"
#include "gui/patient/PatientSearchDlg.h"
#include "gui/patient/PatientView.h"
#include "gui/report/ReportDlg.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/MessageBoxSink.h"
#include "gui/view/PlovitanView.h"
#include "gui/widgets/SplashWnd.h"

#include <QApplication>
#include <QFileDialog>
#include <QScreen>

#include <memory>

void RegisterProgramWindows() {
    RegisterSignInDialog();
    RegisterAccountPanel();
    RegisterPatientBrowser();
    RegisterDigitizingView();
    RegisterPatientPane();
    RegisterResultDialog();
}

int RunProgram(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Zevra"));
    CMessageBoxSink sink;
    SetMessageSink(&sink);
    theApp.m_folderPicker = [](const QString& title, const QString& startFolder) {
        return QFileDialog::getExistingDirectory(nullptr, title, startFolder);
    };
    CSplashWnd::SetEnabled(true);

    std::unique_ptr<CMainFrame> frame;
    CStartupHooks hooks;
    hooks.createMainWindow = [&frame] {
        auto made = std::make_unique<CMainFrame>();
        if (!made->LoadFrame())
            return false;
        frame = std::move(made);
        theApp.m_pMainFrame = frame.get();
        theApp.m_pAppWindow = frame.get();
        return true;
    };
    hooks.showMainWindow = [&frame] {
        // Placed on the whole screen first, for window systems that do not maximise.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            frame->setGeometry(screen->availableGeometry());
        frame->showMaximized();
        frame->update();
    };
    hooks.signIn = FrameLinks().runSignIn;
    hooks.browsePatients = FrameLinks().runPatientBrowser;

    int code = 0;
    if (theApp.InitInstance(hooks)) {
        // The main window may have closed while start-up's dialogs ran (Exit at a sign-in that a
        // lost connection brought up): then there is no loop to run, only the shut-down.
        if (!theApp.IsQuitRequested())
            code = app.exec();
    } else {
        // A refused second start and a cancelled sign-in are ordinary ends; other stops are failures.
        const CStartupStep step = theApp.GetStartupStep();
        code = step == CStartupStep::InstanceGuard || step == CStartupStep::SignIn ? 0 : 1;
    }
    frame.reset();
    theApp.ExitInstance();
    SetMessageSink(nullptr);
    return code;
}
