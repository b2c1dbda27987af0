// The control endpoint of the local test service.
#include "ServiceControl.h"

#include "ServiceCipher.h"
#include "ServiceHttp.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// A present but non-numeric value gives 0 from strtol, not the fallback: "?count=x" yields 0.
long Param(const httplib::Request& req, const char* key, long fallback) {
    if (!req.has_param(key))
        return fallback;
    return std::strtol(req.get_param_value(key).c_str(), nullptr, 10);
}

// Without a '?', find gives npos and the whole target is kept.
std::string PathOf(const httplib::Request& req) {
    return req.target.substr(0, req.target.find('?'));
}

} // namespace

// Control requests on 8090 skip recording and faults. Every other request is recorded first, so
// even a faulted one shows up in /control/requests. A queued per-path fault comes next, then a
// transfer fault, then the API.
void CServiceControl::Handle(int port, const httplib::Request& req, httplib::Response& res) {
    if (port == 8090 && PathOf(req).rfind("/control/", 0) == 0) {
        Control(req, res);
        return;
    }
    Record(port, req);
    CFault fault;
    if (TakeFault(port, req.path, fault)) {
        Answer(fault, res);
        return;
    }
    bool encipher = false;
    {
        // The flag is copied under the lock so that the API call below runs without holding
        // m_mutex.
        std::lock_guard lock(m_mutex);
        encipher = m_encipher;
    }
    std::string mode;
    // On 8090 a transfer fault of any mode answers 500, but on the file port only "status" does;
    // "cut" and "trickle" let the API answer first and then reshape its body.
    if (TakeTransferFault(port, req, mode) && (port == 8090 || mode == "status")) {
        res.status = 500; // an upload that broke off: nothing is stored
        res.set_content("Transfer failed", "text/plain");
        return;
    }
    m_api.Handle(port, req, res, encipher);
    const bool served = res.status == 200 || res.status == -1; // -1: the default, a success
    // A failed API answer is left as it is, so cut and trickle only alter successful downloads.
    if (mode == "cut" && served)
        Cut(res);
    else if (mode == "trickle" && served)
        Trickle(res);
}

// A transfer is any request on a port other than 8090, or a /base/file/ request on 8090. Each one
// counts while failAt > 0. With failAt = 2 the first transfer passes (seen 1), and the second
// fails (seen 2). The fault then clears itself, so it fires once. A failAt of 0 or below disables
// it.
bool CServiceControl::TakeTransferFault(int port, const httplib::Request& req, std::string& mode) {
    const bool transfer = port != 8090 || PathOf(req).rfind("/base/file/", 0) == 0;
    std::lock_guard lock(m_mutex);
    if (!transfer || m_transferFault.failAt <= 0)
        return false;
    if (++m_transferFault.seen != m_transferFault.failAt)
        return false;
    mode = m_transferFault.mode;
    m_transferFault = CTransferFault();
    return true;
}

void CServiceControl::Cut(httplib::Response& res) {
    CFault fault;
    fault.body = res.body;
    fault.contentType = "application/octet-stream";
    // The content length announced is still the whole body, but only half is sent: a 10-byte body
    // breaks off after 5.
    fault.cutAt = static_cast<long>(res.body.size() / 2);
    res.body.clear();
    Answer(fault, res);
}

void CServiceControl::Trickle(httplib::Response& res) {
    const std::string body = res.body;
    res.body.clear();
    res.status = 200;
    // Each provider call sleeps a second and writes one byte, so a 100-byte body takes about 100
    // seconds. Stopping the service ends the response early.
    res.set_content_provider(body.size(), "application/octet-stream",
                             [body](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset >= body.size() || ServiceStopping())
                                     return false;
                                 ServiceSleep(1000);
                                 sink.write(body.data() + offset, 1);
                                 return true;
                             });
}

// Branches that fall through answer {"ok":true,...}; /requests and /state send their own JSON; a
// bad account body gets 400 and an unknown path 404, both without content.
void CServiceControl::Control(const httplib::Request& req, httplib::Response& res) {
    const std::string path = PathOf(req);
    Json::Value reply(Json::objectValue);
    reply["ok"] = true;
    if (path == "/control/ping") {
        // Tells a test which process answers, so that a stray service on the port is noticed.
        reply["pid"] = static_cast<Json::Int64>(::getpid());
    } else if (path == "/control/reset") {
        m_api.Reset();
        std::lock_guard lock(m_mutex);
        m_faults.clear();
        m_transferFault = CTransferFault();
        m_requests = Json::Value(Json::arrayValue);
        m_encipher = false;
    } else if (path == "/control/account") {
        Json::Value account;
        if (!ServiceParseJson(req.body, account) || !account.isObject()) {
            res.status = 400;
            return;
        }
        m_api.AddAccount(account);
    } else if (path == "/control/sms") {
        reply["code"] =
            m_api.SmsCode(req.get_param_value("user_name"), static_cast<int>(Param(req, "age_s", 0)));
    } else if (path == "/control/config") {
        std::lock_guard lock(m_mutex);
        m_encipher = Param(req, "encipher", 0) != 0;
    } else if (path == "/control/fault") {
        CFault fault;
        // Defaults mean a plain 200 with no delay, no cut (-1) and a single use.
        fault.status = static_cast<int>(Param(req, "status", 200));
        fault.body = req.body;
        fault.delayMs = static_cast<int>(Param(req, "delay_ms", 0));
        fault.cutAt = Param(req, "cut_at", -1);
        fault.stallMs = static_cast<int>(Param(req, "stall_ms", 0));
        fault.dripMs = static_cast<int>(Param(req, "drip_ms", 0));
        fault.count = static_cast<int>(Param(req, "count", 1));
        // Faults are keyed by "<port> <path>": port=8092&path=* gives "8092 *", which TakeFault
        // tries for every path on 8092.
        const std::string key = std::to_string(Param(req, "port", 8090)) + " " + req.get_param_value("path");
        std::lock_guard lock(m_mutex);
        // Faults for the same key queue up and are served in the order they were added.
        m_faults[key].push_back(fault);
    } else if (path == "/control/transfer") {
        std::lock_guard lock(m_mutex);
        m_transferFault = CTransferFault();
        m_transferFault.failAt = Param(req, "fail_at", 0);
        // Without a mode the fault answers 500 ("status").
        m_transferFault.mode = req.has_param("mode") ? req.get_param_value("mode") : "status";
    } else if (path == "/control/requests") {
        std::lock_guard lock(m_mutex);
        res.set_content(ServiceJsonText(m_requests), "application/json");
        return;
    } else if (path == "/control/state") {
        res.set_content(m_api.StateText(), "application/json");
        return;
    } else {
        res.status = 404;
        return;
    }
    res.set_content(ServiceJsonText(reply), "application/json");
}

bool CServiceControl::TakeFault(int port, const std::string& path, CFault& fault) {
    std::lock_guard lock(m_mutex);
    // The exact path is looked up before the wildcard, so a path-specific fault wins over a "*"
    // one.
    for (const std::string& key : {std::to_string(port) + " " + path, std::to_string(port) + " *"}) {
        auto it = m_faults.find(key);
        if (it == m_faults.end() || it->second.empty())
            continue;
        fault = it->second.front();
        // The copy handed out keeps its count while the stored one counts down: count 3 serves the
        // fault three times, then removes it; count 0 or below still serves it once.
        if (--it->second.front().count <= 0)
            it->second.pop_front();
        return true;
    }
    return false;
}

void CServiceControl::Answer(const CFault& fault, httplib::Response& res) {
    // The delay blocks this handler thread before any status or byte is sent.
    ServiceSleep(fault.delayMs);
    res.status = fault.status;
    if (fault.dripMs > 0) {
        // Never stalls long enough for a stall time-out: only an overall deadline ends it.
        const std::string body = fault.body;
        const int dripMs = fault.dripMs;
        res.set_content_provider(
            body.size(), fault.contentType, [body, dripMs](size_t offset, size_t, httplib::DataSink& sink) {
                ServiceSleep(dripMs);
                // Each call sends one byte after the pause; false ends the response once the
                // service stops, the body is done or the write fails.
                return !ServiceStopping() && offset < body.size() && sink.write(body.data() + offset, 1);
            });
        return;
    }
    if (fault.cutAt < 0) {
        res.set_content(fault.body, fault.contentType);
        return;
    }
    // Announces the whole length, sends the first bytes, waits, then breaks the connection.
    const std::string body = fault.body;
    // A cut_at beyond the body length is clamped, so the whole body goes out but the provider
    // still returns false afterwards.
    const size_t cut = std::min(static_cast<size_t>(fault.cutAt), body.size());
    const int stallMs = fault.stallMs;
    res.set_content_provider(body.size(), fault.contentType,
                             [body, cut, stallMs](size_t offset, size_t, httplib::DataSink& sink) {
                                 // The first call writes all bytes up to the cut at once; the
                                 // pause then holds the connection before it is given up.
                                 if (offset < cut)
                                     sink.write(body.data() + offset, cut - offset);
                                 ServiceSleep(stallMs);
                                 return false;
                             });
}

void CServiceControl::Record(int port, const httplib::Request& req) {
    Json::Value entry(Json::objectValue);
    entry["port"] = port;
    entry["method"] = req.method;
    entry["target"] = req.target;
    entry["path"] = req.path;
    Json::Value headers(Json::arrayValue);
    // Headers become [name, value] pairs in an array so repeated names are all kept.
    for (const auto& [name, value] : req.headers) {
        Json::Value header(Json::arrayValue);
        header.append(name);
        header.append(value);
        headers.append(header);
    }
    entry["headers"] = headers;
    // The body is stored as base64 so binary uploads survive in the JSON list.
    entry["body_base64"] = ServiceToBase64(req.body);
    std::lock_guard lock(m_mutex);
    m_requests.append(entry);
}
