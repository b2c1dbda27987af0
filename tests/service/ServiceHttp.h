// The HTTP server of the local test service: one request per connection, and the body of a GET
// request is read too (the client sends JSON bodies with GET).
#pragma once

#include <httplib.h>

class CServiceServer : public httplib::Server {
public:
    explicit CServiceServer(int port) : m_port(port) {}
    int Port() const { return m_port; }

private:
    bool process_and_close_socket(socket_t sock) override;

    int m_port;
};

// Sleeps in short steps; returns early once the service is stopping.
void ServiceSleep(int ms);
void ServiceRequestStop();
bool ServiceStopping();
