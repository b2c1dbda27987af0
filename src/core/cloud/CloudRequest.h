// The frame shared by every JSON request of the cloud client: the server host, the time-outs,
// one exchange with a styled JSON body and a bounded reply, and the "ret" of the reply.
#pragma once

#include <json/value.h>

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

class QSettings;

constexpr int kCloudRequestPort = 8090;
constexpr int kCloudFilePort = 8092;
constexpr size_t kCloudReplyLimit = 614400;

// The host name of the service. Until it is set, the default host. Safe to read from any thread.
QString CloudGetServerHost();
// The default host: the profile's "Cloud/DefaultServerHost", 127.0.0.1 when it has none.
QString CloudDefaultServerHost();
void CloudStoreServerHost(const QString& host);

// Time-outs in milliseconds: a request's connection and any wait for its bytes, and the
// connection and stall limits of the file transfers. Besides, every exchange has a deadline: a
// JSON request ends after requestDeadlineMs whatever moves; a file transfer after
// transferDeadlineMs plus its size at transferBytesPerSecond.
struct CCloudTimeouts {
    int requestMs = 5000;
    int transferConnectMs = 5000;
    int transferStallMs = 30000;
    int requestDeadlineMs = 10000;
    int transferDeadlineMs = 30000;
    long long transferBytesPerSecond = 16384;
};
void CloudSetTimeouts(const CCloudTimeouts& timeouts);
CCloudTimeouts CloudGetTimeouts();
// The overall deadlines as the profile sets them ("Cloud/RequestDeadlineMs",
// "Cloud/TransferDeadlineMs", "Cloud/TransferBytesPerSecond"); a missing or non-positive value
// keeps the default.
inline constexpr char kCloudRequestDeadlineKey[] = "Cloud/RequestDeadlineMs";
inline constexpr char kCloudTransferDeadlineKey[] = "Cloud/TransferDeadlineMs";
inline constexpr char kCloudTransferRateKey[] = "Cloud/TransferBytesPerSecond";
void CloudApplyDeadlineSettings(const QSettings& profile);

// The bytes of one reply, at most kCloudReplyLimit of them.
struct CCloudReply {
    std::vector<unsigned char> bytes;
};

// Parses the received reply; when that fails and `decipher` is set, deciphers the bytes in place
// with the registered engine and parses again. 0 when a value was parsed, -1 otherwise.
int CloudReadJsonReply(CCloudReply& received, Json::Value& reply, bool decipher);

// Sends one request and reads its reply: 0 with the parsed reply and its "ret" (a missing "ret"
// reads as 0), or -1 with the failure's text in `error`.
int CloudExchange(const char* verb, const char* path, const Json::Value& body, bool decipher,
                  Json::Value& reply, int& ret, QString& error);

// Body texts: UTF-8 or ANSI (CP936) bytes of at most `limit` bytes, or false with "The %s is too
// long!" naming `what` (never the text itself, which may be a password).
bool CloudUtf8Text(const QString& text, size_t limit, const char* what, std::string& out, QString& error);
bool CloudAnsiText(const QString& text, size_t limit, const char* what, std::string& out, QString& error);
// A password as the MD5 of its ANSI bytes: 32 upper-case hexadecimal digits.
bool CloudPasswordText(const QString& password, std::string& out, QString& error);
constexpr size_t kCloudTextLimit = 127;

// The texts of the frame's failures.
QString CloudTextBadReply(); // a reply of the wrong shape or member types

// One row of a request's "ret" table; the last row of a table (ret kCloudAnyRet) takes every
// other code and its text holds "%d".
constexpr int kCloudAnyRet = -1;
struct CCloudRetText {
    int ret;
    const char* zh;
    const char* en;
};
template <size_t N> QString CloudRetMessage(const CCloudRetText (&table)[N], int ret);
QString CloudRetMessage(const CCloudRetText* table, size_t count, int ret);

template <size_t N> QString CloudRetMessage(const CCloudRetText (&table)[N], int ret) {
    return CloudRetMessage(table, N, ret);
}

// One request of the frame: -1 with the frame's text, or with the text of `texts` for a
// non-zero "ret"; 0 with the parsed reply.
template <size_t N>
int CloudRunRequest(const char* verb, const char* path, const Json::Value& body,
                    const CCloudRetText (&texts)[N], Json::Value& reply, QString& error,
                    bool decipher = false) {
    int ret = 0;
    if (CloudExchange(verb, path, body, decipher, reply, ret, error) < 0)
        return -1;
    if (ret != 0) {
        error = CloudRetMessage(texts, ret);
        return -1;
    }
    return 0;
}
