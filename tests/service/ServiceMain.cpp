// The local cloud test service: the request port 8090 and the file port 8092 on 127.0.0.1,
// accounts, patients, progresses and files kept in the folder given by --data. A new data folder
// starts with one demo account, so that the program can sign in at once: user 13800000000, password
// "demo1234".
//
//   zevra_test_service --data <folder> [--definitions <file.json>] [--host <address>]
//                      [--cipher-key <64 hex digits>] [--cipher-iv <32 hex digits>]
#include "ServiceApi.h"
#include "ServiceCipher.h"
#include "ServiceControl.h"
#include "ServiceHttp.h"

#include <openssl/evp.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#ifndef ZEVRA_SERVICE_DEFINITIONS
#define ZEVRA_SERVICE_DEFINITIONS "definitions.json"
#endif

namespace {

// The reply cipher's key and vector unless given on the command line.
constexpr const char* kDefaultKey = "5a657672612d616e616c797369732d646566696e6974696f6e732d6b65792121";
constexpr const char* kDefaultIv = "5a657672612d646566732d6976212121";

constexpr const char* kDemoUser = "13800000000";
constexpr const char* kDemoPassword = "demo1234";

// The password as the client sends it: the MD5 of its bytes in upper-case hex.
std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

CServiceServer* g_servers[2] = {nullptr, nullptr};

void OnSignal(int) {
    ServiceRequestStop();
}

void Usage() {
    std::fprintf(stderr,
                 "usage: zevra_test_service --data <folder> [--definitions <file.json>] [--host <address>]\n"
                 "                          [--cipher-key <64 hex digits>] [--cipher-iv <32 hex digits>]\n");
}

} // namespace

int main(int argc, char** argv) {
    CServiceOptions options;
    options.definitionsPath = ZEVRA_SERVICE_DEFINITIONS;
    std::string host = "127.0.0.1";
    std::string keyHex = kDefaultKey, ivHex = kDefaultIv;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue)
            options.dataFolder = argv[++i];
        else if (arg == "--definitions" && hasValue)
            options.definitionsPath = argv[++i];
        else if (arg == "--host" && hasValue)
            host = argv[++i];
        else if (arg == "--cipher-key" && hasValue)
            keyHex = argv[++i];
        else if (arg == "--cipher-iv" && hasValue)
            ivHex = argv[++i];
        else {
            Usage();
            return 2;
        }
    }
    options.key = ServiceFromHex(keyHex);
    options.iv = ServiceFromHex(ivHex);
    if (options.dataFolder.empty() || options.key.size() != 32 || options.iv.size() != 16) {
        Usage();
        return 2;
    }

    const bool newFolder = !std::filesystem::exists(options.dataFolder + "/service.json");
    CServiceApi api(options);
    if (newFolder) {
        Json::Value demo(Json::objectValue);
        demo["user_name"] = kDemoUser;
        demo["user_pwd"] = Md5Hex(kDemoPassword);
        demo["nickname"] = "Demo";
        demo["email"] = "demo@example.com";
        demo["clinic"] = "Demo Clinic";
        api.AddAccount(demo);
    }
    if (!api.LoadDefinitions()) {
        std::fprintf(stderr, "zevra_test_service: can't read the definitions document %s\n",
                     options.definitionsPath.c_str());
        return 1;
    }
    CServiceControl control(api);

    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);

    CServiceServer requests(8090), files(8092);
    g_servers[0] = &requests;
    g_servers[1] = &files;
    for (CServiceServer* server : g_servers) {
        // Only SO_REUSEADDR: two services must never share a port.
        server->set_socket_options([](socket_t sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        const int port = server->Port();
        auto handler = [&control, port](const httplib::Request& req, httplib::Response& res) {
            control.Handle(port, req, res);
        };
        server->Get(".*", handler);
        server->Post(".*", handler);
        if (!server->bind_to_port(host, port)) {
            std::fprintf(stderr, "zevra_test_service: can't listen on %s:%d\n", host.c_str(), port);
            return 1;
        }
    }
    std::thread first([&] { requests.listen_after_bind(); });
    std::thread second([&] { files.listen_after_bind(); });
    std::fprintf(stdout, "zevra_test_service: listening on %s:8090 and %s:8092\n", host.c_str(),
                 host.c_str());
    std::fflush(stdout);
    while (!ServiceStopping())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    requests.stop();
    files.stop();
    first.join();
    second.join();
    return 0;
}
