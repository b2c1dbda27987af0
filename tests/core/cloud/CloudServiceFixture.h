// Test fixture of the cloud tests that talk to the local test service over real HTTP: starts the
// service once per test program, resets it before each test, signs the account record in and
// keeps the client's time-outs short.
#pragma once

#include "core/cloud/CloudEngine.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>
#include <json/value.h>

#include <functional>
#include <initializer_list>
#include <span>
#include <string>

// The analysis engine as the cloud client sees it: deciphers with the service's default cipher
// and takes definitions by the loader's own refusal rules.
class CFakeEngine : public ICloudEngine {
public:
    void DecipherBuffer(unsigned char* buffer, size_t count) override;
    int LoadServerDefinitions(Json::Value reply) override;

    int m_decipherCalls = 0;
    int m_loadCalls = 0;
    Json::Value m_loaded;
};

class CCloudServiceTest : public ::testing::Test {
public:
    static constexpr const char* kUser = "13800138000";
    static constexpr const char* kPassword = "secret";

    // A client request as the tests make it: the result, with the error text in the argument.
    using Request = std::function<int(QString&)>;

    // A request and the method and body it must go out with.
    struct CBodyCase {
        const char* path;
        const char* verb;
        Request request;
        std::string body;
    };

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // The loopback address this test program's service listens on (ports 8090 and 8092).
    static QString ServiceHost();

protected:
    void SetUp() override;
    void TearDown() override;

    // The control endpoint.
    static std::string Control(const char* verb, const std::string& pathAndQuery,
                               const std::string& body = {});
    // The next answer(s) of the service on `path` (as decoded) of `port`.
    static void Fault(const std::string& path, const std::string& body, const std::string& query = {},
                      int port = 8090);
    static void AddAccount(const QString& user, const QString& password, const std::string& email = "a@b.c",
                           const std::string& clinic = "Clinic", const std::string& nickname = "Nick");
    static Json::Value Requests();
    // The last request received on the decoded path; null when there was none.
    static Json::Value LastRequest(const std::string& path);
    static std::string BodyOf(const Json::Value& request);
    static std::string HeaderOf(const Json::Value& request, const std::string& name);
    static Json::Value State();
    // The SMS code the service sent to the user, -1 when none; `ageSeconds` first makes the user's
    // codes and SMS requests that much older.
    static int SmsCode(const std::string& user, int ageSeconds = 0);
    static QString ServiceFolder();
    // The MD5 text a password is sent as, computed independently of the client.
    static std::string Md5Of(const QString& password);

    // One member line of a body as the client styles it, and the styled body of such lines.
    static std::string Member(const char* key, const std::string& value);
    static std::string Member(const char* key, int value);
    static std::string Body(std::initializer_list<std::string> members);
    // Makes each request and checks what reached the service: method, body and no content type.
    static void ExpectBodies(std::span<const CBodyCase> cases);

    // Adds the default account and signs it in; the session id then is the service's.
    void SignIn();
    // Stores the patient and its progress on the service with `file` as the progress's image
    // file name, so that the service takes and serves that file (it keeps files of its records only).
    static void StoreProgressRecord(const QString& patient, const QString& process, const QString& file);

    CFakeEngine m_engine;
};

// The account tests: no configuration, user folder or registration left from an earlier test, and
// a keep-alive that is started but never ticks during a test.
class CAccountServiceTest : public CCloudServiceTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
