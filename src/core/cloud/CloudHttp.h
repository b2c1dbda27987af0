// One HTTP exchange of the cloud client over libcurl: one easy handle per exchange, a direct
// connection (proxy settings ignored), a connect time-out, a stall time-out and an overall
// deadline, so that a server trickling bytes cannot hold a request for long.
#pragma once

#include <QString>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>

class CCloudHttp {
public:
    // Receives body bytes; false stops the transfer.
    using Receiver = std::function<bool(const char* data, size_t count)>;
    // Fills at most `room` bytes of the body to send: the count, 0 at the end, -1 on failure.
    using Sender = std::function<long(char* buffer, size_t room)>;

    CCloudHttp();
    ~CCloudHttp();
    CCloudHttp(const CCloudHttp&) = delete;
    CCloudHttp& operator=(const CCloudHttp&) = delete;

    bool IsOpen() const { return m_curl != nullptr; }
    // False when the host text can't name a server. "https://host" selects TLS with the
    // certificate checked; a bare host or "http://host" plain HTTP.
    bool SetServer(const QString& host, int port);
    // The path below the server, already encoded, without its leading "/".
    bool SetPath(const std::string& path);
    bool SetHeaders(std::initializer_list<const char*> lines);
    void SetAgent(const char* agent);
    void SetTimeouts(int connectMs, int stallMs);
    // The whole exchange ends after `baseMs` plus the time `bytesPerSecond` needs for the larger of
    // the announced upload and download sizes (0: no allowance for size). 0 ms: no deadline.
    void SetDeadline(int baseMs, long long bytesPerSecond = 0);
    void SetVerb(const char* verb);
    void SetBody(const std::string& body);
    void SetUpload(long long size, Sender sender);
    void SetReceiver(Receiver receiver);
    // The largest block of the body handed to the receiver at once.
    void SetBlockSize(long bytes);
    // Asked about once a second while the exchange runs, bytes moving or not; false stops it.
    void SetWatch(std::function<bool()> goOn) { m_watch = std::move(goOn); }

    CURLcode Perform();
    long Status() const;
    bool ResponseStarted() const { return m_responseStarted; }
    bool Connected() const;

private:
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnRead(char* buffer, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                          curl_off_t ulNow);

    CURL* m_curl = nullptr;
    CURLU* m_url = nullptr;
    curl_slist* m_headers = nullptr;
    Receiver m_receiver;
    Sender m_sender;
    std::function<bool()> m_watch;
    int m_stallMs = 5000;
    int m_deadlineMs = 0;
    long long m_bytesPerSecond = 0;
    std::chrono::steady_clock::time_point m_started;
    curl_off_t m_lastCount = -1;
    std::chrono::steady_clock::time_point m_lastChange;
    bool m_responseStarted = false;
    bool m_hasServer = false;
    bool m_hasPath = false;
};

// While it lives, the exchanges of the thread that made it end within about a second once `abandon`
// is true (a shut-down that must not wait for a slow server).
class CCloudAbandonScope {
public:
    explicit CCloudAbandonScope(const std::atomic<bool>& abandon);
    ~CCloudAbandonScope();
    CCloudAbandonScope(const CCloudAbandonScope&) = delete;
    CCloudAbandonScope& operator=(const CCloudAbandonScope&) = delete;

private:
    const std::atomic<bool>* m_previous;
};

// A trace line on standard output (codes and sizes only, never a secret).
void CloudTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
