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

#include <memory>

namespace {

// The main window's engine as the cloud client sees it. The engine keeps its built-in catalogues
// until it can take the service's definitions itself; until then a definitions reply of the
// right shape is taken and anything else refused.
class CEngineCloudLink : public ICloudEngine {
public:
    explicit CEngineCloudLink(CCephEngine& engine) : m_engine(engine) {}
    void DecipherBuffer(unsigned char* buffer, size_t count) override {
        m_engine.DecipherBuffer(buffer, count);
    }
    int LoadServerDefinitions(Json::Value reply) override {
        if (!reply.isObject())
            return -1;
        for (const char* key : {"all_ceph_points", "all_measurements", "all_default_ceph_methods"})
            if (!reply[key].isArray())
                return -1;
        return reply["all_ceph_points"].empty() ? -1 : 0;
    }

private:
    CCephEngine& m_engine;
};

} // namespace

void RegisterSignInDialog() {
    FrameLinks().runSignIn = RunSignInDialog;
}

bool RunSignInDialog() {
    CMainFrame* frame = theApp.m_pMainFrame;
    std::unique_ptr<CEngineCloudLink> engine;
    if (frame) {
        engine = std::make_unique<CEngineCloudLink>(frame->m_cephEngine);
        CloudSetEngine(engine.get());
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
