// The sign-in dialog as the main window's sign-in step, with the window's engine lent to the
// definitions request for the time the dialog is up.
#include "gui/cloud/SignInLink.h"

#include "core/app/AppStartup.h"
#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudEngine.h"
#include "core/engine/CephEngine.h"
#include "gui/cloud/LoginDlg.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/IMainWindow.h"

void RegisterSignInDialog() {
    FrameLinks().runSignIn = RunSignInDialog;
}

bool RunSignInDialog() {
    IMainWindow* frame = MainWindow();
    if (frame) {
        // The engine itself deciphers and loads the definitions reply while the dialog is up.
        CloudSetEngine(&frame->Engine());
        CLoginDlg::SetSignInLinks([frame] { return frame->Engine().ReopenMeasurementDb(); });
    } else {
        CLoginDlg::SetSignInLinks(nullptr);
    }
    bool signedIn = false;
    {
        CLoginDlg dlg(frame ? frame->Window() : nullptr);
        signedIn = dlg.exec() == QDialog::Accepted;
    }
    CloudSetEngine(nullptr);
    CLoginDlg::SetSignInLinks(nullptr);
    // During start-up the caller ends the program; any later time (a switch of account) Exit
    // closes the main window itself.
    if (!signedIn && frame && theApp.GetStartupStep() != CStartupStep::SignIn)
        frame->OnClose();
    return signedIn;
}
