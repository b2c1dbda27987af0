// Test fixture of the cloud tests that use the local test service.
#include "CloudServiceFixture.h"

#include "core/app/AccountSteps.h"
#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudAccount.h"
#include "core/cloud/CloudJson.h"
#include "core/cloud/CloudPatient.h"
#include "core/cloud/CloudRequest.h"
#include "core/platform/Encoding.h"
#include "core/platform/Settings.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QUrl>

#include <httplib.h>
#include <json/reader.h>
#include <openssl/evp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

namespace {

// The test service process and its data folder are shared by every test in the program.
// SetUpTestSuite creates them once, and TearDownTestSuite clears them.
std::unique_ptr<QProcess> g_service;
QString g_serviceFolder;

// Key and IV are 32 and 16 bytes, the sizes that AES-256-CBC takes.
const std::string kKey = "Zevra-analysis-definitions-key!!";
const std::string kIv = "Zevra-defs-iv!!!";

// A loopback address of this test program's own, so that test programs running at once, or
// anything else listening on 127.0.0.1, never meet its service.
const std::string& HostText() {
    // The address is built once from the pid. For example, pid 70000 (0x11170) gives
    // 127.(64+1).17.112 = 127.65.17.112. The second byte always falls in 64–127.
    static const std::string host = [] {
        const unsigned pid = static_cast<unsigned>(::getpid());
        return "127." + std::to_string(64 + (pid >> 16) % 64) + "." + std::to_string((pid >> 8) & 255) + "." +
               std::to_string(pid & 255);
    }();
    return host;
}

// Every control call goes to port 8090 of this program's own address. It waits up to 2 s to
// connect and 10 s to read.
httplib::Client ControlClient() {
    httplib::Client client(HostText(), 8090);
    client.set_connection_timeout(2, 0);
    client.set_read_timeout(10, 0);
    return client;
}

// The process that answers on the control port, 0 when none does.
qint64 AnsweringPid() {
    auto client = ControlClient();
    // The connect wait is cut to 100 ms so that polling for a service that is not there yet stays
    // fast.
    client.set_connection_timeout(0, 100000);
    auto res = client.Get("/control/ping");
    // No connection, a status other than 200, unparsable JSON, or a "pid" that is not an integer
    // all count as 0.
    if (!res || res->status != 200)
        return 0;
    Json::Value reply;
    Json::Reader reader;
    if (!reader.parse(res->body, reply) || !reply["pid"].isIntegral())
        return 0;
    return reply["pid"].asInt64();
}

bool ServiceAnswers() {
    // Comparing pids keeps another process that holds the same port from passing for our service.
    return AnsweringPid() == g_service->processId();
}

} // namespace

// Deciphers in place with AES-256-CBC and no padding. Every call is counted, even one with a null
// buffer. For count 40: whole = 32 goes through the chain, and the last 8 bytes are copied into a
// zeroed 16-byte block. That block is deciphered on the same context, so the chain continues, and
// only its first 8 output bytes are written back.
void CFakeEngine::DecipherBuffer(unsigned char* buffer, size_t count) {
    ++m_decipherCalls;
    if (!buffer)
        return;
    // Whole blocks in one CBC chain, then the tail through a zero-filled block.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(kKey.data()),
                       reinterpret_cast<const unsigned char*>(kIv.data()));
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    const size_t whole = count / 16 * 16;
    // The extra 32 bytes leave room for the whole-block output and for the 16-byte tail block.
    std::vector<unsigned char> out(count + 32);
    int length = 0;
    if (whole > 0)
        EVP_DecryptUpdate(ctx.get(), out.data(), &length, buffer, static_cast<int>(whole));
    // When whole is 0, length stays 0 and nothing is copied.
    std::copy(out.begin(), out.begin() + length, buffer);
    if (const size_t tail = count - whole) {
        unsigned char block[16] = {};
        std::copy(buffer + whole, buffer + count, block);
        EVP_DecryptUpdate(ctx.get(), out.data(), &length, block, 16);
        std::copy(out.begin(), out.begin() + tail, buffer + whole);
    }
}

// Counts every call. It returns -1 unless the reply passes all of these checks. It must not be
// something CloudIsIntegerZero accepts, and it must be an object whose "ret" CloudIsIntegerZero
// accepts. Its "all_ceph_points" must be a non-empty array. A reply that passes is kept whole in
// m_loaded for the tests to inspect.
int CFakeEngine::LoadServerDefinitions(Json::Value reply) {
    ++m_loadCalls;
    if (CloudIsIntegerZero(reply) || !reply.isObject() || !CloudIsIntegerZero(reply["ret"]) ||
        !reply["all_ceph_points"].isArray() || reply["all_ceph_points"].empty())
        return -1;
    m_loaded = reply;
    return 0;
}

void CCloudServiceTest::SetUpTestSuite() {
    // The guard starts the service only once, however many suites use the fixture.
    if (g_service)
        return;
    g_serviceFolder = MakeTestFolder(QStringLiteral("service"));
    g_service = std::make_unique<QProcess>();
    g_service->setProgram(QStringLiteral(ZEVRA_BUILD_DIR "/tests/service/zevra_test_service"));
    // Passes its own data folder and this program's loopback address.
    g_service->setArguments({QStringLiteral("--data"), g_serviceFolder, QStringLiteral("--host"), ServiceHost()});
    g_service->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Service stdout is thrown away, while stderr still shows in the test output.
    g_service->setStandardOutputFile(QProcess::nullDevice());
    // The service ends with this program even when the program dies.
    g_service->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    g_service->start();
    ASSERT_TRUE(g_service->waitForStarted(5000)) << "zevra_test_service did not start";
    // Polls every 25 ms, up to 200 tries (about 5 s), until our own pid answers on the control
    // port.
    for (int i = 0; i < 200 && !ServiceAnswers(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // On failure it also tells whether some other process holds the port.
    ASSERT_TRUE(ServiceAnswers()) << "zevra_test_service does not answer on " << HostText() << ":8090"
                                  << (AnsweringPid() ? " (another service holds the port)" : "");
}

QString CCloudServiceTest::ServiceHost() {
    return QString::fromStdString(HostText());
}

// Asks the service to stop and waits up to 5 s. If it has not stopped, it kills it and waits 2 s
// more. Resetting the pointer lets a later SetUpTestSuite start a new service.
void CCloudServiceTest::TearDownTestSuite() {
    if (!g_service)
        return;
    g_service->terminate();
    if (!g_service->waitForFinished(5000)) {
        g_service->kill();
        g_service->waitForFinished(2000);
    }
    g_service.reset();
}

void CCloudServiceTest::SetUp() {
    // SetUpTestSuite must have left a service running. Otherwise this test stops here.
    ASSERT_TRUE(g_service);
    // Clears the service's recorded requests, faults and accounts left over from the previous
    // test.
    Control("POST", "/control/reset");
    CloudSetServerAddress(ServiceHost());
    // Sign-in takes the profile's host.
    OpenProfile()->setValue(QStringLiteral("Cloud/DefaultServerHost"), ServiceHost());
    // All three time-outs are 1000 ms. This keeps the silent-server cases in the tests short.
    CloudSetTimeouts(CCloudTimeouts{1000, 1000, 1000});
    CloudSetEngine(&m_engine);
    // Starts from a default user record, then sets the fields the request bodies are built from.
    theApp.m_loginInfo = cloud_user_info();
    theApp.m_loginInfo.state = 3;
    theApp.m_loginInfo.user_name = QString::fromLatin1(kUser);
    theApp.m_loginInfo.sessionid = "no-session";
    Recorder().Clear();
}

// Undoes what SetUp set in the profile, the engine and the time-outs, so a plain TEST after this
// sees the defaults.
void CCloudServiceTest::TearDown() {
    OpenProfile()->remove(QStringLiteral("Cloud/DefaultServerHost"));
    CloudSetEngine(nullptr);
    CloudSetTimeouts(CCloudTimeouts());
}

// "GET" sends a GET. Any other verb sends a POST with the body as application/octet-stream. A
// failed or non-200 answer marks the test as failed but does not stop it, and an empty string is
// returned.
std::string CCloudServiceTest::Control(const char* verb, const std::string& pathAndQuery,
                                       const std::string& body) {
    auto client = ControlClient();
    auto res = std::string(verb) == "GET"
                   ? client.Get(pathAndQuery.c_str())
                   : client.Post(pathAndQuery.c_str(), body, "application/octet-stream");
    EXPECT_TRUE(res && res->status == 200) << "control request failed: " << pathAndQuery;
    return res ? res->body : std::string();
}

void CCloudServiceTest::Fault(const std::string& path, const std::string& body, const std::string& query,
                              int port) {
    // The path is percent-encoded, slashes included. For example, Fault("/base/keepalive", b,
    // "status=500", p) posts to /control/fault?port=p&path=%2Fbase%2Fkeepalive&status=500.
    std::string target = "/control/fault?port=" + std::to_string(port) +
                         "&path=" + QUrl::toPercentEncoding(QString::fromStdString(path)).toStdString();
    if (!query.empty())
        target += "&" + query;
    Control("POST", target, body);
}

void CCloudServiceTest::AddAccount(const QString& user, const QString& password, const std::string& email,
                                   const std::string& clinic, const std::string& nickname) {
    Json::Value account(Json::objectValue);
    account["user_name"] = user.toStdString();
    // The service stores only the MD5 of the password, just as Md5Of works it out.
    account["user_pwd"] = Md5Of(password);
    account["email"] = email;
    account["clinic"] = clinic;
    account["nickname"] = nickname;
    Control("POST", "/control/account", CloudStyledJson(account));
}

Json::Value CCloudServiceTest::Requests() {
    Json::Value list;
    const std::string text = Control("GET", "/control/requests");
    // Whatever CloudParseJson makes of the reply is returned, and its result is not checked.
    CloudParseJson(text.data(), text.size(), list);
    return list;
}

Json::Value CCloudServiceTest::LastRequest(const std::string& path) {
    const Json::Value list = Requests();
    // Searches from the newest entry back. The `i-- > 0` test also ends at once on an empty list,
    // without wrapping the unsigned index.
    for (Json::ArrayIndex i = list.size(); i-- > 0;)
        if (list[i]["path"].asString() == path)
            return list[i];
    // A null value means nothing was recorded for this path. Callers ASSERT on this.
    return Json::Value();
}

std::string CCloudServiceTest::BodyOf(const Json::Value& request) {
    const QByteArray bytes =
        QByteArray::fromBase64(QByteArray::fromStdString(request["body_base64"].asString()));
    return bytes.toStdString();
}

std::string CCloudServiceTest::HeaderOf(const Json::Value& request, const std::string& name) {
    // Headers are [name, value] pairs. Names match without regard to case, and the first match
    // wins.
    for (const Json::Value& header : request["headers"])
        if (QString::fromStdString(header[0].asString())
                .compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return header[1].asString();
    return "<none>";
}

Json::Value CCloudServiceTest::State() {
    Json::Value state;
    const std::string text = Control("GET", "/control/state");
    CloudParseJson(text.data(), text.size(), state);
    return state;
}

int CCloudServiceTest::SmsCode(const std::string& user, int ageSeconds) {
    Json::Value reply;
    const std::string text =
        Control("GET", "/control/sms?user_name=" + user + "&age_s=" + std::to_string(ageSeconds));
    CloudParseJson(text.data(), text.size(), reply);
    // Gives -1 when the reply has no integer "code".
    return reply["code"].isInt() ? reply["code"].asInt() : -1;
}

QString CCloudServiceTest::ServiceFolder() {
    return g_serviceFolder;
}

std::string CCloudServiceTest::Md5Of(const QString& password) {
    // Hashes the text after CStringToAnsi converts it, and gives 32 uppercase hex digits.
    const std::string ansi = CStringToAnsi(password);
    return QCryptographicHash::hash(QByteArray::fromStdString(ansi), QCryptographicHash::Md5)
        .toHex()
        .toUpper()
        .toStdString();
}

std::string CCloudServiceTest::Member(const char* key, const std::string& value) {
    // Builds one member line as styled JSON prints it. For example, Member("sessionid", "S1")
    // gives `   "sessionid" : "S1"`.
    return std::string("   \"") + key + "\" : \"" + value + "\"";
}

std::string CCloudServiceTest::Member(const char* key, int value) {
    return std::string("   \"") + key + "\" : " + std::to_string(value);
}

// Puts ",\n" after every member but the last. Body({Member("a", 1)}) gives "{\n   \"a\" : 1\n}\n",
// and an empty list gives "{\n}\n".
std::string CCloudServiceTest::Body(std::initializer_list<std::string> members) {
    std::string text = "{\n";
    size_t i = 0;
    for (const std::string& member : members)
        text += member + (++i < members.size() ? ",\n" : "\n");
    return text + "}\n";
}

void CCloudServiceTest::ExpectBodies(std::span<const CBodyCase> cases) {
    for (const CBodyCase& c : cases) {
        QString error;
        // The request's own result and error are ignored. Only what the service recorded is
        // checked.
        c.request(error);
        const Json::Value request = LastRequest(c.path);
        // An ASSERT failure inside this helper returns from the helper only, so the caller's test
        // goes on.
        ASSERT_FALSE(request.isNull()) << c.path;
        EXPECT_EQ(request["method"].asString(), c.verb) << c.path;
        EXPECT_EQ(BodyOf(request), c.body) << c.path;
        EXPECT_EQ(HeaderOf(request, "Content-Type"), "<none>") << c.path;
    }
}

void CCloudServiceTest::SignIn() {
    // The account must exist on the service before CloudLogin can succeed.
    AddAccount(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    QString error;
    ASSERT_EQ(CloudLogin(QString::fromLatin1(kUser), QString::fromLatin1(kPassword), error), 0)
        << error.toStdString();
}

void CCloudServiceTest::StoreProgressRecord(const QString& patient, const QString& process,
                                            const QString& file) {
    cloud_patient_record record;
    record.PatientName = patient;
    QString error;
    // The patient must be uploaded before a process record can name it.
    ASSERT_EQ(CloudUploadPatient(record, error), 0) << error.toStdString();
    cloud_process_record progress;
    progress.ProcessName = process;
    progress.ImagePath = file;
    progress.ImageFilePath = MakeTestFolder(QStringLiteral("progress-record")) + QStringLiteral("/file");
    WriteFileBytes(progress.ImageFilePath, "any file"); // the record names only files that exist
    ASSERT_EQ(CloudUploadProcess(record, progress, error), 0) << error.toStdString();
}

// Runs the base SetUp first, then wipes the config root and the home folder and builds a fresh
// config and work path.
void CAccountServiceTest::SetUp() {
    CCloudServiceTest::SetUp();
    QDir(theApp.GetConfigRoot()).removeRecursively();
    QDir(TestHome() + QStringLiteral("/Zevra")).removeRecursively();
    theApp.m_config = CAppConfig();
    ASSERT_TRUE(theApp.CreateConfigFolders());
    ASSERT_TRUE(theApp.InitWorkPath());
    // One hour (3600000 ms), so the keepalive timer never fires during a test.
    theApp.m_nKeepAliveIntervalMs = 3600000;
    RegistrationRecord() = cloud_user_info();
    Recorder().Clear();
}

void CAccountServiceTest::TearDown() {
    // Stops the timer before the base TearDown removes the engine and time-outs.
    theApp.StopKeepAliveTimer();
    CCloudServiceTest::TearDown();
}
