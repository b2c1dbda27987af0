// One HTTP exchange of the cloud client over libcurl.
#include "core/cloud/CloudHttp.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

// The abandon flag of the current thread, set and restored by CCloudAbandonScope and read by
// OnProgress; null means no flag is watched.
thread_local const std::atomic<bool>* t_abandon = nullptr;

void InitCurlOnce() {
    static std::once_flag once;
    // curl_global_init must run before any easy handle exists and must not run twice at once, so
    // every constructor goes through this std::call_once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CCloudHttp::CCloudHttp() {
    InitCurlOnce();
    m_curl = curl_easy_init();
    if (m_curl)
        m_url = curl_url();
    // A handle without its URL object is useless, so a failed curl_url frees the easy handle too
    // and IsOpen then reports false.
    if (!m_url) {
        if (m_curl)
            curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }
}

CCloudHttp::~CCloudHttp() {
    if (m_curl)
        curl_easy_cleanup(m_curl);
    if (m_url)
        curl_url_cleanup(m_url);
    if (m_headers)
        curl_slist_free_all(m_headers);
}

bool CCloudHttp::SetServer(const QString& host, int port) {
    QString name = host.trimmed();
    // "https://host" asks for TLS, its certificate checked against the system's store; a bare host
    // (the local test service on loopback by default) or "http://host" is plain HTTP.
    const char* scheme = "http";
    if (name.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        scheme = "https";
        name = name.mid(8);
    } else if (name.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        name = name.mid(7);
    }
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    // Text left with a slash after the scheme and one trailing slash are removed, such as
    // "host/api", is refused rather than taken as a path.
    if (!m_curl || name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    // Any remaining colon marks an IPv6 literal that the URL needs in brackets, e.g. "::1" becomes
    // "[::1]"; text already starting with "[" is kept.
    if (name.contains(QLatin1Char(':')) && !name.startsWith(QLatin1Char('['))) // an IPv6 address
        name = QLatin1Char('[') + name + QLatin1Char(']');
    const std::string port_text = std::to_string(port);
    // The three parts are set in order and the chain stops at the first refusal, leaving
    // m_hasServer false so Perform refuses to run.
    m_hasServer = curl_url_set(m_url, CURLUPART_SCHEME, scheme, 0) == CURLUE_OK &&
                  curl_url_set(m_url, CURLUPART_HOST, name.toUtf8().constData(), 0) == CURLUE_OK &&
                  curl_url_set(m_url, CURLUPART_PORT, port_text.c_str(), 0) == CURLUE_OK;
    return m_hasServer;
}

bool CCloudHttp::SetPath(const std::string& path) {
    // The leading slash is added here, e.g. "base/patient" becomes "/base/patient"; m_url is
    // non-null whenever m_curl is.
    m_hasPath = m_curl && curl_url_set(m_url, CURLUPART_PATH, ("/" + path).c_str(), 0) == CURLUE_OK;
    return m_hasPath;
}

bool CCloudHttp::SetHeaders(std::initializer_list<const char*> lines) {
    for (const char* line : lines) {
        // m_headers is only replaced when the append succeeds, so the lines added before a failure
        // stay in the list that the destructor frees.
        curl_slist* next = curl_slist_append(m_headers, line);
        if (!next)
            return false;
        m_headers = next;
    }
    return true;
}

void CCloudHttp::SetAgent(const char* agent) {
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, agent);
}

void CCloudHttp::SetTimeouts(int connectMs, int stallMs) {
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs));
    // The stall limit is not a libcurl option: OnProgress enforces it against the time bytes last
    // moved.
    m_stallMs = stallMs;
}

void CCloudHttp::SetDeadline(int baseMs, long long bytesPerSecond) {
    m_deadlineMs = baseMs;
    m_bytesPerSecond = bytesPerSecond;
}

void CCloudHttp::SetVerb(const char* verb) {
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, verb);
}

void CCloudHttp::SetBody(const std::string& body) {
    // The size is set before COPYPOSTFIELDS so libcurl copies exactly size() bytes, zero bytes
    // included, and the string may then go away.
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(m_curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
}

void CCloudHttp::SetUpload(long long size, Sender sender) {
    m_sender = std::move(sender);
    // With the size announced, libcurl sends it as the request length and pulls the body from
    // OnRead in blocks.
    curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CCloudHttp::OnRead);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
}

void CCloudHttp::SetReceiver(Receiver receiver) {
    m_receiver = std::move(receiver);
}

void CCloudHttp::SetBlockSize(long bytes) {
    // Caps the size of each block that OnWrite passes to the receiver.
    curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, bytes);
}

CURLcode CCloudHttp::Perform() {
    if (!m_curl || !m_hasServer || !m_hasPath)
        return CURLE_URL_MALFORMAT;
    // Every option is set again on each call, so settings made after an earlier Perform apply to
    // the next one.
    curl_easy_setopt(m_curl, CURLOPT_CURLU, m_url);
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Never relaxed: a server that cannot prove its name gets nothing.
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty proxy and a no-proxy list of "*" keep proxy environment variables from redirecting
    // the exchange.
    curl_easy_setopt(m_curl, CURLOPT_PROXY, "");
    curl_easy_setopt(m_curl, CURLOPT_NOPROXY, "*");
    // Without signals, libcurl's time-outs work in a thread other than the main one.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // Redirects are not followed, so the exchange never leaves the server named by SetServer.
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CCloudHttp::OnWrite);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &CCloudHttp::OnHeader);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    // Progress reporting is off by default; OnProgress carries the deadline, the stall limit, the
    // watch and the abandon flag.
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CCloudHttp::OnProgress);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    // -1 can never equal a byte count, so the first progress call counts as movement and starts
    // the stall clock from there.
    m_lastCount = -1;
    m_lastChange = std::chrono::steady_clock::now();
    m_started = m_lastChange;
    m_responseStarted = false;
    return curl_easy_perform(m_curl);
}

long CCloudHttp::Status() const {
    // 0 when no response arrived or the code cannot be read.
    long status = 0;
    if (m_curl && curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    return status;
}

bool CCloudHttp::Connected() const {
    curl_off_t connectTime = 0;
    // A connect time above zero shows that a connection was actually made, as opposed to failing
    // before it.
    return m_curl && curl_easy_getinfo(m_curl, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK &&
           connectTime > 0;
}

size_t CCloudHttp::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* http = static_cast<CCloudHttp*>(self);
    const size_t bytes = size * count;
    // libcurl stops on any return other than the byte count it passed. For an empty block that
    // count is 0, so 1 is returned to stop it.
    if (http->m_receiver && !http->m_receiver(data, bytes))
        return bytes == 0 ? 1 : 0; // any other count stops the transfer
    return bytes;
}

size_t CCloudHttp::OnRead(char* buffer, size_t size, size_t count, void* self) {
    auto* http = static_cast<CCloudHttp*>(self);
    // Without a sender, 0 tells libcurl the body has ended.
    if (!http->m_sender)
        return 0;
    const long got = http->m_sender(buffer, size * count);
    // A negative count from the sender aborts the upload; any other count is handed back as the
    // bytes written into the buffer.
    return got < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(got);
}

size_t CCloudHttp::OnHeader(char*, size_t size, size_t count, void* self) {
    // Any header line, including the status line, marks that the server answered, which lets a
    // caller tell a silent server from a refusing one.
    static_cast<CCloudHttp*>(self)->m_responseStarted = true;
    return size * count;
}

int CCloudHttp::OnProgress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                           curl_off_t ulNow) {
    // libcurl calls this at least once a second, bytes or not: every limit below is checked here.
    auto* http = static_cast<CCloudHttp*>(self);
    // A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK; the abandon flag is
    // checked before the watch.
    if ((t_abandon && t_abandon->load()) || (http->m_watch && !http->m_watch()))
        return 1;
    const auto now = std::chrono::steady_clock::now();
    if (http->m_deadlineMs > 0) {
        // The allowance for size grows once a download announces its length.
        long long allowanceMs = http->m_deadlineMs;
        if (http->m_bytesPerSecond > 0)
            allowanceMs += std::max<long long>(dlTotal, ulTotal) * 1000 / http->m_bytesPerSecond;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - http->m_started);
        if (elapsed.count() > allowanceMs)
            return 1;
    }
    // Besides, waiting is bounded by the time since bytes last moved.
    if (dlNow + ulNow != http->m_lastCount) {
        http->m_lastCount = dlNow + ulNow;
        http->m_lastChange = now;
        return 0;
    }
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - http->m_lastChange);
    // For example, with the default 5000 ms, the sixth second without a change in the byte count
    // aborts the transfer.
    return idle.count() > http->m_stallMs ? 1 : 0;
}

// The previous pointer is kept so nested scopes restore their outer flag in reverse order.
CCloudAbandonScope::CCloudAbandonScope(const std::atomic<bool>& abandon) : m_previous(t_abandon) {
    t_abandon = &abandon;
}

CCloudAbandonScope::~CCloudAbandonScope() {
    t_abandon = m_previous;
}

void CloudTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    // Each trace line is flushed at once so it shows even if the process ends soon after.
    std::fflush(stdout);
}
