// The protocol of the local test service: account requests, patient and progress requests with
// JSON bodies on the request port, file upload on the request port and download on the file port.
#pragma once

#include "ServiceStore.h"

#include <httplib.h>
#include <json/value.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct CServiceOptions {
    std::string dataFolder;
    std::string definitionsPath;
    std::string key; // 32 bytes of the reply cipher
    std::string iv;  // 16 bytes
};

class CServiceApi {
public:
    explicit CServiceApi(const CServiceOptions& options);

    // Reads the analysis-definitions document; false when it isn't a JSON object.
    bool LoadDefinitions();
    void Handle(int port, const httplib::Request& req, httplib::Response& res, bool encipher);

    // For the control endpoint.
    void Reset();
    void AddAccount(const Json::Value& account);
    // The live code last sent to the user (either purpose), -1 when there is none; `ageSeconds`
    // first makes every code and SMS request of the user that much older.
    int SmsCode(const std::string& user, int ageSeconds = 0);
    std::string StateText();

private:
    Json::Value Dispatch(const std::string& method, const std::string& path, const Json::Value& body,
                         bool encipher, std::string& rawReply);
    Json::Value Login(const Json::Value& body);
    Json::Value ResetPassword(const Json::Value& body);
    Json::Value Register(const Json::Value& body);
    // The requests of a signed-in account: Dispatch has checked the session and hands them its record.
    Json::Value Analysis(bool encipher, std::string& rawReply);
    Json::Value KeepAlive(const Json::Value& body, Json::Value& account);
    Json::Value UpdatePassword(const Json::Value& body, Json::Value& account);
    Json::Value UpdateUser(const Json::Value& body, Json::Value& account);
    Json::Value QueryPatients(const Json::Value& body, Json::Value& account);
    Json::Value StorePatient(const Json::Value& body, Json::Value& account);
    Json::Value PatientStatus(const Json::Value& body, Json::Value& account);
    Json::Value QueryProcesses(const Json::Value& body, Json::Value& account);
    Json::Value StoreProcess(const Json::Value& body, Json::Value& account);
    void Upload(const std::string& target, const std::string& bytes, httplib::Response& res);
    void Download(const std::string& target, httplib::Response& res);
    // A file is stored and served only for a progress that the user's patient has, under one of
    // the file names of its record: one account never reaches another's files.
    bool OwnsFile(const std::string names[4]);

    // SMS codes are kept per purpose ("register", "passwd") and user. A code is good for one use,
    // for kSmsCodeLifetime and for kSmsCodeTries wrong guesses; after that it is gone.
    struct CSmsCode {
        int code = 0;
        std::chrono::steady_clock::time_point issued;
        int wrongTries = 0;
    };
    // Counts the request against the number's SMS budget; false when it is spent (ret 51).
    bool TakeSmsBudget(const std::string& user);
    void NewSmsCode(const std::string& purpose, const std::string& user);
    // Whether the body's "checkid" is the user's live code; a wrong guess counts against the code.
    bool SmsCodeMatches(const std::string& purpose, const std::string& user, const Json::Value& body);
    // The account of the body's user: 42 when there is none, 50 when the session doesn't match.
    int CheckSession(const Json::Value& body, Json::Value*& account);

    CServiceOptions m_options;
    CServiceStore m_store;
    Json::Value m_definitions;
    std::map<std::string, CSmsCode> m_smsCodes; // by purpose + " " + user
    std::map<std::string, std::vector<std::chrono::steady_clock::time_point>> m_smsTimes;
};
