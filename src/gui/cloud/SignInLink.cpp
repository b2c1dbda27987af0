// The sign-in dialog as the main window's sign-in step, with the window's engine lent to the
// definitions request for the time the dialog is up.
#include "cloud/SignInLink.h"

#include "cloud/CloudEngine.h"
#include "cloud/LoginDlg.h"
#include "engine/CephEngine.h"
#include "plovitan/AppStartup.h"
#include "plovitan/FrameLinks.h"
#include "plovitan/MainFrame.h"
#include "plovitan/PlovitanApp.h"

void RegisterSignInDialog() {
    FrameLinks().runSignIn = RunSignInDialog;
}

bool RunSignInDialog() {
    CMainFrame* frame = theApp.m_pMainFrame;
    if (frame) {
        // The engine itself deciphers and loads the definitions reply while the dialog is up.
        CloudSetEngine(&frame->m_cephEngine);
        CLoginDlg::SetSignInLinks([frame] { return frame->m_cephEngine.ReopenMeasurementDb(); });
    } else {
        CLoginDlg::SetSignInLinks(nullptr);
    }
    bool signedIn = false;
    {
        CLoginDlg dlg(frame);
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
