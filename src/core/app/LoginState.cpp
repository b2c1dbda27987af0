// The signed-in account record and the keep-alive of its session.
#include "core/app/AppWindow.h"
#include "core/app/KeepAlive.h"
#include "core/app/PlovitanApp.h"

// Every field is overwritten, then the button is refreshed. The user name and session id set here
// are what each later keep-alive ticket copies.
void CPlovitanApp::SetLoginInfo(int state, const QString& userName, const QString& nickname, int gender,
                                const QString& email, const std::string& sessionId, const QString& clinic) {
    m_loginInfo.state = state;
    m_loginInfo.user_name = userName;
    m_loginInfo.nickname = nickname;
    m_loginInfo.gender = gender;
    m_loginInfo.email = email;
    m_loginInfo.clinic = clinic;
    m_loginInfo.sessionid = sessionId;
    ShowLoginOnButton();
}

void CPlovitanApp::ShowLoginOnButton() const {
    if (m_pAppWindow)
        m_pAppWindow->SetLoginButtonText(m_loginInfo.state == 3
                                             ? m_loginInfo.user_name
                                             : LangText(QStringLiteral("登录"), QStringLiteral("LogIn")));
}

void CPlovitanApp::SetLoginInfo(const cloud_user_info& info) {
    SetLoginInfo(info.state, info.user_name, info.nickname, info.gender, info.email, info.sessionid,
                 info.clinic);
}

// The CKeepAlive is made once and kept across stops and starts. Each Start begins a new run, so a
// request left from an earlier run has its result dropped.
void CPlovitanApp::StartKeepAliveTimer() {
    if (!m_pKeepAlive) {
        m_pKeepAlive = std::make_unique<CKeepAlive>(
            [](const CKeepAliveTicket& ticket) {
                QString error; // a failure is told by its own message below
                return KeepAliveRequest(ticket, error);
            },
            [this] {
                return CKeepAliveTicket{m_loginInfo.user_name, m_loginInfo.sessionid};
            },
            [this] { OnKeepAliveFailed(); });
    }
    m_pKeepAlive->Start(m_nKeepAliveIntervalMs);
    m_bKeepAliveRunning = true;
}

// Guarded by m_bKeepAliveRunning, so a second call, or one before any start, does nothing.
void CPlovitanApp::StopKeepAliveTimer() {
    if (!m_bKeepAliveRunning)
        return;
    if (m_pKeepAlive)
        m_pKeepAlive->Stop();
    m_bKeepAliveRunning = false;
}

// False when the keep-alive was never created.
bool CPlovitanApp::IsKeepAliveRequestInFlight() const {
    return m_pKeepAlive && m_pKeepAlive->IsRequestInFlight();
}

void CPlovitanApp::OnKeepAliveFailed() {
    // Stopped first, so no further tick starts a request while the message is up.
    StopKeepAliveTimer();
    LangMessageBox(QStringLiteral("您已与服务器断开连接，请重新登录！"),
                   QStringLiteral("You have been disconnected with server, please sign in again!"));
    // The switch of account comes only after the user has dismissed the message.
    if (m_pAppWindow)
        m_pAppWindow->SwitchAccount();
}
