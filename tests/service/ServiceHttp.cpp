// The HTTP server of the local test service.
#include "ServiceHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Shared by every server thread and set from the signal handler through ServiceRequestStop, hence
// atomic.
std::atomic<bool> g_stopping{false};
// Each read or write waits at most this long for the socket; a timeout or poll error makes it
// return -1.
constexpr int kIoTimeoutMs = 10000;

// A socket stream without buffering of its own, so that a GET body can be read after the
// library has read the request's head.
class CSocketStream : public httplib::Stream {
public:
    explicit CSocketStream(int sock) : m_sock(sock) {}

    bool is_readable() const override { return Wait(POLLIN); }
    bool is_writable() const override { return Wait(POLLOUT); }
    ssize_t read(char* ptr, size_t size) override {
        if (!Wait(POLLIN))
            return -1;
        // A result of 0 means the peer closed the connection.
        return ::recv(m_sock, ptr, size, 0);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!Wait(POLLOUT))
            return -1;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE.
        return ::send(m_sock, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    socket_t socket() const override { return m_sock; }

private:
    bool Wait(short events) const {
        pollfd fd{m_sock, events, 0};
        return ::poll(&fd, 1, kIoTimeoutMs) > 0;
    }
    // Only IPv4 addresses are decoded; when the lookup fails the ip is empty and the port -1.
    void Address(bool local, std::string& ip, int& port) const {
        sockaddr_in addr{};
        socklen_t length = sizeof addr;
        const int rc = local ? ::getsockname(m_sock, reinterpret_cast<sockaddr*>(&addr), &length)
                             : ::getpeername(m_sock, reinterpret_cast<sockaddr*>(&addr), &length);
        char text[INET_ADDRSTRLEN] = "";
        if (rc == 0)
            ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
        ip = text;
        port = rc == 0 ? ntohs(addr.sin_port) : -1;
    }

    int m_sock;
};

} // namespace

// Passing true handles a single request and then closes the socket, whatever the client asked. The
// callback reads a GET body straight from the socket, since the library leaves it unread.
bool CServiceServer::process_and_close_socket(socket_t sock) {
    CSocketStream stream(sock);
    bool closed = false;
    const bool ok = process_request(stream, true, closed, [&stream](httplib::Request& req) {
        if (req.method != "GET" || !req.has_header("Content-Length"))
            return;
        size_t length = 0;
        try {
            length = std::stoul(req.get_header_value("Content-Length"));
        } catch (...) {
            return;
        }
        // Lengths above 1 MiB (1 << 20 = 1048576 bytes), like an unparsable Content-Length, leave
        // the body empty.
        if (length > (1u << 20))
            return;
        std::string body(length, '\0');
        size_t got = 0;
        while (got < length) {
            const ssize_t n = stream.read(&body[got], length - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        // If the peer stops or times out early, the body keeps just the bytes that arrived.
        body.resize(got);
        req.body = std::move(body);
    });
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

void ServiceSleep(int ms) {
    // Sleeping in 10 ms steps lets a stop request cut a long wait short: 1000 ms is about 100
    // steps, and 0 or less returns at once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!g_stopping && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void ServiceRequestStop() {
    g_stopping = true;
}

bool ServiceStopping() {
    return g_stopping;
}
