// The keep-alive of a signed-in session: a timer on the user-interface thread whose ticks send the
// service's keep-alive request on a worker thread, one request at a time. The worker gets a copy of
// the account values it sends; its result comes back to the user-interface thread.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// What one keep-alive request sends, copied from the account record when the request starts.
struct CKeepAliveTicket {
    QString userName;
    std::string sessionId;
};

// The service's keep-alive request for these values: 0 when the service confirms the session,
// -1 otherwise (no connection, a server error, an unknown user or session) with a text in `error`.
// Reads nothing of the account record, so it is safe on any thread.
int KeepAliveRequest(const CKeepAliveTicket& ticket, QString& error);

class CKeepAlive {
public:
    // `request` runs on the worker thread; `takeTicket` and `onFailure` on the user-interface thread.
    using Request = std::function<int(const CKeepAliveTicket&)>;
    using TicketSource = std::function<CKeepAliveTicket()>;
    using FailureHandler = std::function<void()>;

    CKeepAlive(Request request, TicketSource takeTicket, FailureHandler onFailure);
    // Stops, abandons a request in flight (it ends within about a second) and waits for it.
    ~CKeepAlive();
    CKeepAlive(const CKeepAlive&) = delete;
    CKeepAlive& operator=(const CKeepAlive&) = delete;

    // Ticks every `intervalMs`; a result of a request started before belongs to no run any more.
    void Start(int intervalMs);
    // No further ticks; the result of a request in flight is dropped.
    void Stop();
    bool IsRunning() const { return m_running; }
    bool IsRequestInFlight() const { return m_inFlight; }

    // One tick: starts a request unless one is in flight.
    void OnTick();

private:
    void OnFinished(unsigned run, int result);

    Request m_request;
    TicketSource m_takeTicket;
    FailureHandler m_onFailure;
    QObject m_receiver; // results are posted to it; it drops them when this object is gone
    QTimer m_timer;
    std::thread m_worker;
    std::atomic<bool> m_abandon{false};
    bool m_running = false;
    bool m_inFlight = false;
    unsigned m_run = 0;
};
