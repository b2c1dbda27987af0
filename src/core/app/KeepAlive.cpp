// The keep-alive timer, its worker thread and the request it sends.
#include "core/app/KeepAlive.h"

#include "core/cloud/CloudHttp.h"
#include "core/cloud/CloudRequest.h"

#include <QMetaObject>

#include <json/value.h>

#include <utility>

namespace {

constexpr CCloudRetText kKeepAliveTexts[] = {
    {42, "用户不存在！", "User does not exist!"},
    {50, "未知的会话ID！", "Sign in with unknown session ID!"},
    {kCloudAnyRet, "未知错误码 %d！", "Sign in with unknown error code %d!"},
};

} // namespace

int KeepAliveRequest(const CKeepAliveTicket& ticket, QString& error) {
    Json::Value body(Json::objectValue);
    std::string user;
    if (!CloudUtf8Text(ticket.userName, kCloudTextLimit, "user name", user, error))
        return -1;
    body["user_name"] = user;
    body["sessionid"] = ticket.sessionId;
    Json::Value reply;
    return CloudRunRequest("GET", "base/keepalive", body, kKeepAliveTexts, reply, error);
}

CKeepAlive::CKeepAlive(Request request, TicketSource takeTicket, FailureHandler onFailure)
    : m_request(std::move(request)), m_takeTicket(std::move(takeTicket)), m_onFailure(std::move(onFailure)) {
    QObject::connect(&m_timer, &QTimer::timeout, &m_receiver, [this] { OnTick(); });
}

CKeepAlive::~CKeepAlive() {
    Stop();
    // A request in flight is abandoned rather than waited for: shut-down never hangs on a server.
    m_abandon = true;
    if (m_worker.joinable())
        m_worker.join();
}

void CKeepAlive::Start(int intervalMs) {
    ++m_run;
    m_running = true;
    m_timer.start(intervalMs);
}

void CKeepAlive::Stop() {
    m_timer.stop();
    m_running = false;
    ++m_run;
}

void CKeepAlive::OnTick() {
    if (!m_running || m_inFlight)
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_inFlight = true;
    m_worker = std::thread([this, ticket = m_takeTicket(), run = m_run] {
        const CCloudAbandonScope scope(m_abandon);
        const int result = m_request(ticket);
        QMetaObject::invokeMethod(
            &m_receiver, [this, run, result] { OnFinished(run, result); }, Qt::QueuedConnection);
    });
}

void CKeepAlive::OnFinished(unsigned run, int result) {
    if (m_worker.joinable())
        m_worker.join();
    m_inFlight = false;
    // A run that was stopped (sign-out, close, a failure already handled) ignores its late results.
    if (run != m_run || !m_running || result == 0)
        return;
    if (m_onFailure)
        m_onFailure();
}
