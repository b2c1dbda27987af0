// The request frame of the cloud client.
#include "core/cloud/CloudRequest.h"

#include "core/base/Lang.h"
#include "core/cloud/CloudEngine.h"
#include "core/cloud/CloudHttp.h"
#include "core/cloud/CloudJson.h"
#include "core/cloud/CloudText.h"
#include "core/platform/Encoding.h"
#include "core/platform/Settings.h"

#include <QSettings>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>

namespace {

constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1)";

// g_hostSet tells a host never set from one stored as empty, so a stored empty host is kept rather
// than replaced by the profile's default; both are read and written only under g_hostMutex.
std::mutex g_hostMutex;
QString g_host;
bool g_hostSet = false;

// Each value is its own atomic, so a reader running during CloudSetTimeouts may get some new
// values and some old ones, but never a torn single value.
std::atomic<int> g_requestMs{CCloudTimeouts().requestMs};
std::atomic<int> g_transferConnectMs{CCloudTimeouts().transferConnectMs};
std::atomic<int> g_transferStallMs{CCloudTimeouts().transferStallMs};
std::atomic<int> g_requestDeadlineMs{CCloudTimeouts().requestDeadlineMs};
std::atomic<int> g_transferDeadlineMs{CCloudTimeouts().transferDeadlineMs};
std::atomic<long long> g_transferBytesPerSecond{CCloudTimeouts().transferBytesPerSecond};

// Both texts are UTF-8; LangText chooses the one for the current language.
QString Text(const char* zh, const char* en) {
    return LangText(QString::fromUtf8(zh), QString::fromUtf8(en));
}

} // namespace

// The profile is read only on the first call with no stored host. Later calls return the cached
// host even if the profile changes, until CloudStoreServerHost replaces it.
QString CloudGetServerHost() {
    std::lock_guard lock(g_hostMutex);
    if (!g_hostSet) {
        g_host = OpenProfile()
                     ->value(QStringLiteral("Cloud/DefaultServerHost"), QStringLiteral("127.0.0.1"))
                     .toString();
        g_hostSet = true;
    }
    return g_host;
}

// Reads the profile on every call and ignores any host stored by CloudStoreServerHost or cached by
// CloudGetServerHost.
QString CloudDefaultServerHost() {
    return OpenProfile()
        ->value(QStringLiteral("Cloud/DefaultServerHost"), QStringLiteral("127.0.0.1"))
        .toString();
}

void CloudStoreServerHost(const QString& host) {
    std::lock_guard lock(g_hostMutex);
    g_host = host;
    g_hostSet = true;
}

// Values are stored as given, with no check; a zero or negative time-out reaches the HTTP layer
// unchanged.
void CloudSetTimeouts(const CCloudTimeouts& timeouts) {
    g_requestMs = timeouts.requestMs;
    g_transferConnectMs = timeouts.transferConnectMs;
    g_transferStallMs = timeouts.transferStallMs;
    g_requestDeadlineMs = timeouts.requestDeadlineMs;
    g_transferDeadlineMs = timeouts.transferDeadlineMs;
    g_transferBytesPerSecond = timeouts.transferBytesPerSecond;
}

CCloudTimeouts CloudGetTimeouts() {
    return CCloudTimeouts{g_requestMs.load(),          g_transferConnectMs.load(),
                          g_transferStallMs.load(),    g_requestDeadlineMs.load(),
                          g_transferDeadlineMs.load(), g_transferBytesPerSecond.load()};
}

void CloudApplyDeadlineSettings(const QSettings& profile) {
    // A missing key or a non-number makes ok false, and zero or less also falls back. For example
    // "0" keeps the default 10000 ms deadline, while "5000000000" is capped at INT_MAX for the two
    // deadlines but kept whole for the byte rate.
    const auto positive = [&profile](const char* key, long long fallback) {
        bool ok = false;
        const long long value = profile.value(QLatin1String(key)).toLongLong(&ok);
        return ok && value > 0 ? value : fallback;
    };
    const CCloudTimeouts defaults;
    // Starting from the current values leaves requestMs and the two transfer connection and stall
    // limits as they were.
    CCloudTimeouts timeouts = CloudGetTimeouts();
    timeouts.requestDeadlineMs = static_cast<int>(
        std::min<long long>(positive(kCloudRequestDeadlineKey, defaults.requestDeadlineMs), INT_MAX));
    timeouts.transferDeadlineMs = static_cast<int>(
        std::min<long long>(positive(kCloudTransferDeadlineKey, defaults.transferDeadlineMs), INT_MAX));
    timeouts.transferBytesPerSecond = positive(kCloudTransferRateKey, defaults.transferBytesPerSecond);
    CloudSetTimeouts(timeouts);
}

// The bytes pointer stays valid after deciphering because DecipherBuffer rewrites the same vector
// in place; the caller's buffer therefore holds the deciphered bytes afterwards. An empty reply is
// never passed to the engine.
int CloudReadJsonReply(CCloudReply& received, Json::Value& reply, bool decipher) {
    auto* bytes = reinterpret_cast<const char*>(received.bytes.data());
    if (CloudParseJson(bytes, received.bytes.size(), reply))
        return 0;
    if (!decipher)
        return -1;
    ICloudEngine* engine = CloudGetEngine();
    if (!engine || received.bytes.empty())
        return -1;
    engine->DecipherBuffer(received.bytes.data(), received.bytes.size());
    return CloudParseJson(bytes, received.bytes.size(), reply) ? 0 : -1;
}

int CloudExchange(const char* verb, const char* path, const Json::Value& body, bool decipher,
                  Json::Value& reply, int& ret, QString& error) {
    CCloudHttp http;
    if (!http.IsOpen()) {
        error = Text("打开网络失败！", "Open internet failed!");
        return -1;
    }
    if (!http.SetServer(CloudGetServerHost(), kCloudRequestPort)) {
        error = Text("连接网络失败！", "Connect internet failed!");
        return -1;
    }
    // An empty "Content-Type:" and "Expect:" keep libcurl from adding lines of its own.
    if (!http.SetPath(path) || !http.SetHeaders({"Accept: */*", "Accept-Language: zh-cn",
                                                 "User-Agent: Mozilla/4.0 (compatible; Indy Library)",
                                                 "Content-Type:", "Expect:"})) {
        error = Text("连接服务器失败！", "Connect server failed!");
        return -1;
    }
    const CCloudTimeouts timeouts = CloudGetTimeouts();
    http.SetAgent(kAgent);
    http.SetVerb(verb);
    // The same requestMs bounds both the connection and each wait for bytes; the deadline below
    // bounds the whole exchange.
    http.SetTimeouts(timeouts.requestMs, timeouts.requestMs);
    http.SetDeadline(timeouts.requestDeadlineMs);
    http.SetBody(CloudStyledJson(body));

    CCloudReply received;
    // Because taken never exceeds room, the buffer never passes kCloudReplyLimit and room never
    // underflows. For example, with 614000 bytes held and 1000 arriving, 400 are kept and false is
    // returned, which makes libcurl end the transfer with CURLE_WRITE_ERROR.
    http.SetReceiver([&received](const char* data, size_t count) {
        const size_t room = kCloudReplyLimit - received.bytes.size();
        const size_t taken = std::min(room, count);
        received.bytes.insert(received.bytes.end(), data, data + taken);
        return taken == count; // a full buffer ends the reading
    });
    const CURLcode result = http.Perform();
    // A failure before any response began counts as no connection; once a response started, the
    // status and result are judged below.
    if (result != CURLE_OK && !http.ResponseStarted()) {
        error = Text("连接服务器失败，请检查网络连接状态！",
                     "Connect server failed, please check the internet connection state!");
        return -1;
    }
    // Only a whole answer with a success status counts: an error page saying "ret":0, a body cut
    // short of its length, or one ended by a time-out is no answer. A reply over the size limit
    // ends the reading (our receiver stops it) and is judged by what arrived.
    const long status = http.Status();
    // CURLE_WRITE_ERROR here comes from the receiver stopping at the size limit, so the bytes kept
    // so far are still parsed.
    const bool whole = result == CURLE_OK || result == CURLE_WRITE_ERROR;
    Json::Value parsed;
    if (status < 200 || status > 299 || !whole || CloudReadJsonReply(received, parsed, decipher) < 0) {
        error = Text("服务器通信错误！", "Server communication error!");
        return -1;
    }
    // "ret" decides the outcome: a real (even 0.0) or any other type is no answer.
    const Json::Value* retValue = parsed.isObject() ? parsed.find("ret", "ret" + 3) : nullptr;
    const bool retIsInteger = !retValue || retValue->isNull() || retValue->type() == Json::intValue ||
                              retValue->type() == Json::uintValue;
    if (!parsed.isObject() || !retIsInteger || !CloudReadInt(parsed, "ret", ret)) {
        error = CloudTextBadReply();
        return -1;
    }
    // The caller's reply is replaced only on success; on every failure path it keeps whatever it
    // held before.
    reply.swap(parsed);
    return 0;
}

QString CloudTextBadReply() {
    return Text("服务器应答格式不正确！", "The server's reply has an unexpected format!");
}

// Rows are scanned in order and the first whose code equals ret wins. Reaching the kCloudAnyRet
// row ends the scan with ret formatted into its text, so rows after it are never read. With no
// match and no such row the result is an empty string.
QString CloudRetMessage(const CCloudRetText* table, size_t count, int ret) {
    for (size_t i = 0; i < count; ++i) {
        const CCloudRetText& row = table[i];
        if (row.ret == ret)
            return Text(row.zh, row.en);
        if (row.ret == kCloudAnyRet)
            return LangFormatInt(QString::fromUtf8(row.zh), QString::fromUtf8(row.en), ret);
    }
    return QString();
}

// The limit counts bytes after conversion: a 50-character Chinese name is 150 UTF-8 bytes and
// fails against a limit of 127. out holds the converted text even when false is returned.
bool CloudUtf8Text(const QString& text, size_t limit, const char* what, std::string& out, QString& error) {
    out = Ccommon::UnicodeToUtf8(text);
    if (out.size() <= limit)
        return true;
    error = LangFormatStr(QString::fromUtf8("%s太长！"), QStringLiteral("The %s is too long!"),
                          QString::fromUtf8(what));
    return false;
}

// Same byte check as CloudUtf8Text, on the ANSI bytes, so the same text can pass here and fail
// there.
bool CloudAnsiText(const QString& text, size_t limit, const char* what, std::string& out, QString& error) {
    out = CStringToAnsi(text);
    if (out.size() <= limit)
        return true;
    error = LangFormatStr(QString::fromUtf8("%s太长！"), QStringLiteral("The %s is too long!"),
                          QString::fromUtf8(what));
    return false;
}

bool CloudPasswordText(const QString& password, std::string& out, QString& error) {
    std::string ansi;
    // The digest is taken over the ANSI bytes, so the same password typed on machines with the
    // same code page gives the same 32 digits.
    if (!CloudAnsiText(password, kCloudTextLimit, "password", ansi, error))
        return false;
    Ccommon common;
    out = common.Md5Hex(ansi.c_str()); // copied at once: the next digest reuses the buffer
    return true;
}
