// The control endpoint of the local test service ("/control/..." on the request port): tests
// reset it, add accounts, read SMS codes, read the requests it received and ask it to answer
// badly (a given status and body, late, cut short, stalled or dripping).
#pragma once

#include "ServiceApi.h"

#include <httplib.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>

class CServiceControl {
public:
    explicit CServiceControl(CServiceApi& api) : m_api(api) {}

    // Every request that reaches a server goes through here.
    void Handle(int port, const httplib::Request& req, httplib::Response& res);

private:
    // A bad answer for the next requests to one path of one port ("*" for any path).
    struct CFault {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        int delayMs = 0; // before anything is sent
        long cutAt = -1; // when >= 0: only this many body bytes are sent, then the connection closes
        int stallMs = 0; // pause after the cut bytes, before closing
        int dripMs = 0;  // when > 0: the body goes out one byte at a time, this long apart
        int count = 1;
    };

    void Control(const httplib::Request& req, httplib::Response& res);
    bool TakeFault(int port, const std::string& path, CFault& fault);
    static void Answer(const CFault& fault, httplib::Response& res);
    void Record(int port, const httplib::Request& req);

    // A file transfer (upload or download) that goes wrong: the transfer numbered `failAt`
    // (counted from 1 since it was set) fails as `mode` says: "status" (500, nothing stored),
    // "cut" (a download stops half way, the connection breaks) or "trickle" (a download's body
    // comes one byte a second).
    struct CTransferFault {
        long failAt = 0;
        std::string mode;
        long seen = 0;
    };
    bool TakeTransferFault(int port, const httplib::Request& req, std::string& mode);
    static void Trickle(httplib::Response& res);
    static void Cut(httplib::Response& res);

    CServiceApi& m_api;
    CTransferFault m_transferFault;
    std::mutex m_mutex;
    std::map<std::string, std::deque<CFault>> m_faults; // by "<port> <path>"
    Json::Value m_requests{Json::arrayValue};
    bool m_encipher = false;
};
