// The protocol of the local test service. Replies carry "ret": 0 on success; the codes are the
// ones the client knows (42 no such user, 43 user exists or wrong password, 50 wrong session or
// SMS code, 51 too many SMS requests, 52 bad phone number or wrong old password, 40 a body a real
// service refuses: a password that is no MD5 text, an empty email or clinic). An SMS code is good
// once, for five minutes and five wrong guesses.
#include "ServiceApi.h"

#include "ServiceCipher.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace {

constexpr int kNoUser = 42;
constexpr int kUserExists = 43;
constexpr int kWrongPassword = 43;
constexpr int kBadSession = 50;
constexpr int kBadCode = 50;
constexpr int kTooManySms = 51;
constexpr int kBadPhone = 52;
constexpr int kWrongOldPassword = 52;
// Two codes beyond the client's list: 49 for a mode other than 1 or 2, and 60 for a progress under
// a patient the account lacks.
constexpr int kBadMode = 49;
constexpr int kNoPatient = 60;
constexpr int kBadRequest = 40;
// The SMS budget is three sends per sliding minute per user. A code lives five minutes and
// survives up to four wrong guesses.
constexpr size_t kSmsPerMinute = 3;
constexpr auto kSmsCodeLifetime = std::chrono::minutes(5);
constexpr int kSmsCodeTries = 5;

Json::Value Ret(int ret) {
    Json::Value reply(Json::objectValue);
    reply["ret"] = ret;
    return reply;
}

// A missing or non-string member reads as an empty string. So a number sent as "user_name" finds
// no account.
std::string Text(const Json::Value& body, const char* key) {
    const Json::Value& v = body[key];
    return v.isString() ? v.asString() : std::string();
}

// Only JSON integers count: a missing value, a string such as "1" or a double all read as 0, and 0
// is then a bad mode.
int Int(const Json::Value& body, const char* key) {
    const Json::Value& v = body[key];
    return v.isInt() ? v.asInt() : 0;
}

// Each byte becomes two lowercase hex digits, so 16 bytes give a 32-character session id. The
// static engine is seeded once and uses the low 8 bits of each draw; for example 0xA7 gives "a7".
std::string RandomHex(size_t bytes) {
    static std::mt19937_64 engine{std::random_device{}()};
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned value = static_cast<unsigned>(engine() & 0xFF);
        out += kDigits[value >> 4];
        out += kDigits[value & 0x0F];
    }
    return out;
}

// Eleven digits with a leading '1', such as 13800000000.
bool IsPhoneNumber(const std::string& text) {
    return text.size() == 11 && text[0] == '1' && std::all_of(text.begin(), text.end(), ::isdigit);
}

// A password as clients send it: the MD5 text, 32 hexadecimal digits.
bool IsPasswordDigest(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), ::isxdigit);
}

// Decodes %XX triples, so "a%20b" becomes "a b". A '%' that is not followed by two hex digits is
// kept as it stands, so "%G1" stays "%G1".
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits "<user>-<patient><sep1><process>|<file>" into its decoded names.
bool SplitFileTarget(std::string target, char sep1, std::string names[4]) {
    target = target.substr(0, target.find('?'));
    const size_t dash = target.find('-');
    if (dash == std::string::npos)
        return false;
    const size_t first = target.find(sep1, dash + 1);
    if (first == std::string::npos)
        return false;
    const size_t bar = target.find('|', first + 1);
    if (bar == std::string::npos || target.find('|', bar + 1) != std::string::npos)
        return false;
    names[0] = PercentDecode(target.substr(0, dash));
    names[1] = PercentDecode(target.substr(dash + 1, first - dash - 1));
    names[2] = PercentDecode(target.substr(first + 1, bar - first - 1));
    names[3] = PercentDecode(target.substr(bar + 1));
    return std::all_of(names, names + 4, ServiceIsSafeName);
}

// A list reply: the rows under `key`, how many there are and how many matched in all.
Json::Value ListReply(const char* key, const Json::Value& list, const Json::Value& total) {
    Json::Value reply = Ret(0);
    reply["total_count"] = total;
    reply["list_size"] = list.size();
    reply[key] = list;
    return reply;
}

// Any field that is missing or not a string is reported as "".
Json::Value PatientRow(const std::string& name, const Json::Value& patient) {
    Json::Value row(Json::objectValue);
    row["name"] = name;
    for (const char* key : {"gender", "birth", "doctor", "clinic", "backup_time", "patient_date"})
        row[key] = patient[key].isString() ? patient[key] : Json::Value("");
    return row;
}

} // namespace

// The store is loaded from the data folder once, at construction.
CServiceApi::CServiceApi(const CServiceOptions& options) : m_options(options), m_store(options.dataFolder) {
    m_store.Load();
}

bool CServiceApi::LoadDefinitions() {
    std::ifstream in(m_options.definitionsPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Json::Value doc;
    // A missing file sets the stream's fail state, so `!in` rejects it before parsing.
    if (!in || !ServiceParseJson(text.str(), doc) || !doc.isObject())
        return false;
    // "ret": 0 is written into the document so it can go out unchanged as a success reply; any
    // "ret" already in the file is overwritten.
    doc["ret"] = 0;
    m_definitions = doc;
    return true;
}

void CServiceApi::Handle(int port, const httplib::Request& req, httplib::Response& res, bool encipher) {
    const std::string path = req.target.substr(0, req.target.find('?'));
    // Any port other than 8090 serves only file downloads. On 8090, paths under /base/file/ are
    // uploads, and every other request needs a JSON object body, even a GET.
    if (port != 8090) {
        Download(req.target, res);
        return;
    }
    if (path.rfind("/base/file/", 0) == 0) {
        Upload(req.target.substr(std::string("/base/file/").size()), req.body, res);
        return;
    }
    Json::Value body;
    if (!ServiceParseJson(req.body, body) || !body.isObject()) {
        // A body that does not parse still gets HTTP 200, carrying ret 40.
        res.set_content(ServiceJsonText(Ret(kBadRequest)), "application/json");
        return;
    }
    std::string raw;
    const Json::Value reply = Dispatch(req.method, path, body, encipher, raw);
    if (reply.isNull()) {
        res.status = 404;
        res.set_content("<html><body>Not Found</body></html>", "text/html");
        return;
    }
    // When the reply was enciphered, Handle sends the cipher text instead of the JSON.
    res.set_content(raw.empty() ? ServiceJsonText(reply) : raw, "application/json");
}

Json::Value CServiceApi::Dispatch(const std::string& method, const std::string& path, const Json::Value& body,
                                  bool encipher, std::string& rawReply) {
    // The store mutex is held for the whole request, so handlers read and change accounts and SMS
    // state under it.
    std::lock_guard lock(m_store.Mutex());
    const bool post = method == "POST";
    if (post && path == "/base/auth/login")
        return Login(body);
    if (post && path == "/base/auth/passwd")
        return ResetPassword(body);
    if (post && path == "/base/auth/register")
        return Register(body);

    // Every other request acts for a signed-in account.
    using Handler = Json::Value (CServiceApi::*)(const Json::Value& body, Json::Value& account);
    struct CRoute {
        const char* method;
        const char* path;
        Handler handler;
    };
    static const CRoute kRoutes[] = {
        {"GET", "/base/getAnalysis", nullptr}, // answered below: it may go out enciphered
        {"GET", "/base/keepalive", &CServiceApi::KeepAlive},
        {"POST", "/base/user/update_pwd", &CServiceApi::UpdatePassword},
        {"POST", "/base/user/update", &CServiceApi::UpdateUser},
        {"GET", "/base/patient", &CServiceApi::QueryPatients},
        {"POST", "/base/patient", &CServiceApi::StorePatient},
        {"GET", "/base/patients", &CServiceApi::PatientStatus},
        {"GET", "/base/process", &CServiceApi::QueryProcesses},
        {"POST", "/base/process", &CServiceApi::StoreProcess},
    };
    const auto route = std::find_if(std::begin(kRoutes), std::end(kRoutes),
                                    [&](const CRoute& r) { return method == r.method && path == r.path; });
    // Unmatched method and path pairs return a null value, which Handle turns into a 404 page.
    if (route == std::end(kRoutes))
        return Json::Value();
    Json::Value* account = nullptr;
    // The session is checked before any routed handler, including getAnalysis. `account` is set
    // only when the check returns 0.
    if (const int ret = CheckSession(body, account))
        return Ret(ret);
    if (!route->handler)
        return Analysis(encipher, rawReply);
    return (this->*route->handler)(body, *account);
}

int CServiceApi::CheckSession(const Json::Value& body, Json::Value*& account) {
    Json::Value& accounts = m_store.Accounts();
    const std::string user = Text(body, "user_name");
    if (!accounts.isMember(user))
        return kNoUser;
    account = &accounts[user];
    const std::string session = Text(body, "sessionid");
    // An empty session never matches. A newly registered account has no "sessionid", so it must
    // log in first.
    if (session.empty() || session != (*account)["sessionid"].asString())
        return kBadSession;
    return 0;
}

Json::Value CServiceApi::Login(const Json::Value& body) {
    Json::Value& accounts = m_store.Accounts();
    const std::string user = Text(body, "user_name");
    if (!accounts.isMember(user))
        return Ret(kNoUser);
    Json::Value& account = accounts[user];
    // The stored password is compared as exact text. Both sides are the digest text clients send.
    if (Text(body, "user_pwd") != account["user_pwd"].asString())
        return Ret(kWrongPassword);
    // Each login issues a new session id and saves it, so the previous session stops matching.
    account["sessionid"] = RandomHex(16);
    m_store.Save();
    Json::Value reply = Ret(0);
    reply["sessionid"] = account["sessionid"];
    for (const char* key : {"nickname", "email", "clinic"})
        reply[key] = account[key].isString() ? account[key] : Json::Value("");
    return reply;
}

Json::Value CServiceApi::Analysis(bool encipher, std::string& rawReply) {
    if (encipher)
        rawReply = ServiceEncipher(ServiceJsonText(m_definitions), m_options.key, m_options.iv);
    return m_definitions;
}

Json::Value CServiceApi::KeepAlive(const Json::Value&, Json::Value&) {
    return Ret(0);
}

Json::Value CServiceApi::ResetPassword(const Json::Value& body) {
    const std::string user = Text(body, "user_name");
    Json::Value& accounts = m_store.Accounts();
    if (!accounts.isMember(user))
        return Ret(kNoUser);
    const int mode = Int(body, "mode");
    // Mode 1 only sends a code. Mode 2 checks the code and then sets the password.
    if (mode == 1) {
        if (!TakeSmsBudget(user))
            return Ret(kTooManySms);
        NewSmsCode("passwd", user);
        return Ret(0);
    }
    if (mode != 2)
        return Ret(kBadMode);
    if (!SmsCodeMatches("passwd", user, body))
        return Ret(kBadCode);
    // The password format is checked after the code, and the code is erased only on success. So a
    // malformed password does not use up a correct code.
    if (!IsPasswordDigest(Text(body, "user_pwd")))
        return Ret(kBadRequest);
    m_smsCodes.erase("passwd " + user);
    accounts[user]["user_pwd"] = Text(body, "user_pwd");
    m_store.Save();
    return Ret(0);
}

// A sliding window per user. With sends at 0 s, 10 s and 20 s, a fourth at 30 s is refused. At 61
// s the first send has aged out and one more is allowed. Refused requests are not recorded.
bool CServiceApi::TakeSmsBudget(const std::string& user) {
    auto& times = m_smsTimes[user];
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(times, [&](auto t) { return now - t > std::chrono::minutes(1); });
    if (times.size() >= kSmsPerMinute)
        return false;
    times.push_back(now);
    return true;
}

void CServiceApi::NewSmsCode(const std::string& purpose, const std::string& user) {
    // A new code replaces any earlier code for the same purpose and user, and resets its age and
    // wrong-guess count.
    CSmsCode& sms = m_smsCodes[purpose + " " + user];
    // Gives a six-digit code in 100000..999999.
    sms.code = 100000 + static_cast<int>(std::random_device{}() % 900000);
    sms.issued = std::chrono::steady_clock::now();
    sms.wrongTries = 0;
    // The SMS itself: whoever runs the service reads it here.
    std::fprintf(stderr, "zevra_test_service: SMS to %s: %06d\n", user.c_str(), sms.code);
}

bool CServiceApi::SmsCodeMatches(const std::string& purpose, const std::string& user,
                                 const Json::Value& body) {
    const auto it = m_smsCodes.find(purpose + " " + user);
    if (it == m_smsCodes.end())
        return false;
    CSmsCode& sms = it->second;
    // An expired code is erased on first use, so later checks find nothing.
    if (std::chrono::steady_clock::now() - sms.issued > kSmsCodeLifetime) {
        m_smsCodes.erase(it);
        return false;
    }
    const Json::Value& given = body["checkid"];
    // "checkid" must be a JSON integer; the same digits sent as a string count as a wrong guess.
    if (given.isInt() && given.asInt() == sms.code)
        return true;
    // The fifth wrong guess erases the code. A match does not erase it: callers erase it once the
    // rest of the body passes.
    if (++sms.wrongTries >= kSmsCodeTries)
        m_smsCodes.erase(it);
    return false;
}

Json::Value CServiceApi::Register(const Json::Value& body) {
    const std::string user = Text(body, "user_name");
    Json::Value& accounts = m_store.Accounts();
    const int mode = Int(body, "mode");
    if (mode == 1) {
        if (!IsPhoneNumber(user))
            return Ret(kBadPhone);
        if (accounts.isMember(user))
            return Ret(kUserExists);
        if (!TakeSmsBudget(user))
            return Ret(kTooManySms);
        NewSmsCode("register", user);
        return Ret(0);
    }
    if (mode != 2)
        return Ret(kBadMode);
    // Mode 2 checks the number and the account's existence again, since the mode 1 checks are not
    // remembered.
    if (!IsPhoneNumber(user))
        return Ret(kBadPhone);
    if (!SmsCodeMatches("register", user, body))
        return Ret(kBadCode);
    if (accounts.isMember(user))
        return Ret(kUserExists);
    if (!IsPasswordDigest(Text(body, "user_pwd")) || Text(body, "email").empty() ||
        Text(body, "clinic").empty())
        return Ret(kBadRequest);
    m_smsCodes.erase("register " + user);
    Json::Value account(Json::objectValue);
    account["user_pwd"] = Text(body, "user_pwd");
    account["email"] = Text(body, "email");
    account["clinic"] = Text(body, "clinic");
    account["nickname"] = "";
    // No session id is set here, so a new account must log in before any session-checked request.
    account["patients"] = Json::Value(Json::objectValue);
    accounts[user] = account;
    m_store.Save();
    return Ret(0);
}

Json::Value CServiceApi::UpdatePassword(const Json::Value& body, Json::Value& account) {
    // The old password must match exactly. The current session stays valid after the change.
    if (Text(body, "old_pwd") != account["user_pwd"].asString())
        return Ret(kWrongOldPassword);
    if (!IsPasswordDigest(Text(body, "new_pwd")))
        return Ret(kBadRequest);
    account["user_pwd"] = Text(body, "new_pwd");
    m_store.Save();
    return Ret(0);
}

Json::Value CServiceApi::UpdateUser(const Json::Value& body, Json::Value& account) {
    if (Text(body, "email").empty() || Text(body, "clinic").empty())
        return Ret(kBadRequest);
    account["email"] = Text(body, "email");
    account["clinic"] = Text(body, "clinic");
    m_store.Save();
    return Ret(0);
}

Json::Value CServiceApi::QueryPatients(const Json::Value& body, Json::Value& account) {
    const std::string exact = Text(body, "patient_name");
    const std::string search = Text(body, "selectName");
    const std::string doctor = Text(body, "doctor");
    const int skip = std::max(0, Int(body, "skip"));
    const int top = std::max(0, Int(body, "top"));
    Json::Value list(Json::arrayValue);
    int total = 0;
    const Json::Value& patients = account["patients"];
    for (const std::string& name : patients.getMemberNames()) {
        const Json::Value& patient = patients[name];
        // The three filters combine: an exact name, a substring of the name, and a substring of
        // the doctor. Each filter is skipped when its value is empty.
        if ((!exact.empty() && name != exact) ||
            (!search.empty() && name.find(search) == std::string::npos) ||
            (!doctor.empty() && patient["doctor"].asString().find(doctor) == std::string::npos))
            continue;
        // `total` counts every match, while rows are taken from index `skip` onward, at most `top`
        // of them. For example, 5 matches with skip 1 and top 2 return the 2nd and 3rd rows with
        // total 5. A missing top returns no rows.
        if (total++ >= skip && static_cast<int>(list.size()) < top)
            list.append(PatientRow(name, patient));
    }
    return ListReply("patient_list", list, total);
}

Json::Value CServiceApi::StorePatient(const Json::Value& body, Json::Value& account) {
    const std::string name = Text(body, "patient_name");
    if (!ServiceIsSafeName(name))
        return Ret(kBadRequest);
    // This creates the patient if needed and overwrites its fields. The request's "lasttime" is
    // stored as backup_time.
    Json::Value& patient = account["patients"][name];
    for (const char* key : {"gender", "birth", "doctor", "clinic", "patient_date"})
        patient[key] = Text(body, key);
    patient["backup_time"] = Text(body, "lasttime");
    // Existing progress records survive an update of the patient.
    if (!patient["processes"].isObject())
        patient["processes"] = Json::Value(Json::objectValue);
    m_store.Save();
    return Ret(0);
}

Json::Value CServiceApi::PatientStatus(const Json::Value& body, Json::Value& account) {
    const Json::Value& patients = account["patients"];
    Json::Value list(Json::arrayValue);
    const Json::Value& names = body["patients"];
    for (Json::ArrayIndex i = 0; names.isArray() && i < names.size(); ++i) {
        const std::string name = names[i].isObject() ? Text(names[i], "name") : std::string();
        Json::Value row(Json::objectValue);
        row["name"] = name;
        // Status 1 means the patient is stored for this account and 0 means it is not. Array
        // entries that are not objects are looked up with an empty name.
        row["status"] = patients.isMember(name) ? 1 : 0;
        row["backup_time"] = patients.isMember(name) ? patients[name]["backup_time"] : Json::Value("");
        list.append(row);
    }
    return ListReply("patient_list", list, list.size());
}

Json::Value CServiceApi::QueryProcesses(const Json::Value& body, Json::Value& account) {
    const std::string name = Text(body, "patient_name");
    std::vector<Json::Value> rows;
    const Json::Value& patients = account["patients"];
    if (patients.isMember(name)) {
        const Json::Value& processes = patients[name]["processes"];
        for (const std::string& process : processes.getMemberNames()) {
            Json::Value row = processes[process];
            row["process_name"] = process;
            rows.push_back(row);
        }
    }
    // Rows are ordered by "index". Stable sorting keeps rows with equal index in the order
    // getMemberNames gave. An unknown patient yields an empty list with ret 0.
    std::stable_sort(rows.begin(), rows.end(), [](const Json::Value& a, const Json::Value& b) {
        return a["index"].asInt() < b["index"].asInt();
    });
    Json::Value list(Json::arrayValue);
    for (const Json::Value& row : rows)
        list.append(row);
    return ListReply("process_list", list, list.size());
}

Json::Value CServiceApi::StoreProcess(const Json::Value& body, Json::Value& account) {
    const std::string patientName = Text(body, "patient_name");
    const std::string name = Text(body, "process_name");
    // The patient is checked first (60), then the progress name (40). A stored progress is
    // replaced as a whole.
    if (!account["patients"].isMember(patientName))
        return Ret(kNoPatient);
    if (!ServiceIsSafeName(name))
        return Ret(kBadRequest);
    Json::Value process(Json::objectValue);
    process["index"] = Int(body, "index");
    process["type"] = Int(body, "type");
    process["doctor"] = Text(body, "doctor");
    process["image_file"] = Text(body, "image_file");
    process["pt_file"] = Text(body, "pt_file");
    account["patients"][patientName]["processes"][name] = process;
    m_store.Save();
    return Ret(0);
}

void CServiceApi::Upload(const std::string& target, const std::string& bytes, httplib::Response& res) {
    std::string names[4];
    std::lock_guard lock(m_store.Mutex());
    // 400 means the target could not be split, and 404 means the file is not one of the account's
    // progress files.
    if (!SplitFileTarget(target, '|', names)) {
        res.status = 400;
        return;
    }
    if (!OwnsFile(names)) {
        res.status = 404;
        return;
    }
    // The "OK" body goes out with status 500 too, when WriteFile fails.
    res.status = m_store.WriteFile(names[0], names[1], names[2], names[3], bytes) ? 200 : 500;
    res.set_content("OK", "text/plain");
}

void CServiceApi::Download(const std::string& target, httplib::Response& res) {
    std::string names[4];
    std::string bytes;
    std::lock_guard lock(m_store.Mutex());
    // substr(1) drops the leading '/' of the target. Every failure, including a read error, looks
    // the same: a 404 page.
    if (target.empty() || !SplitFileTarget(target.substr(1), '/', names) || !OwnsFile(names) ||
        !m_store.ReadFile(names[0], names[1], names[2], names[3], bytes)) {
        res.status = 404;
        res.set_content("<html><body>Not Found</body></html>", "text/html");
        return;
    }
    res.set_content(bytes, "application/octet-stream");
}

bool CServiceApi::OwnsFile(const std::string names[4]) {
    const Json::Value& accounts = m_store.Accounts();
    // names holds user, patient, progress and file in that order. The file must be named by the
    // progress's image_file or pt_file.
    if (!accounts.isMember(names[0]) || !accounts[names[0]]["patients"].isMember(names[1]))
        return false;
    const Json::Value& processes = accounts[names[0]]["patients"][names[1]]["processes"];
    if (!processes.isObject() || !processes.isMember(names[2]))
        return false;
    const Json::Value& process = processes[names[2]];
    return process["image_file"].asString() == names[3] || process["pt_file"].asString() == names[3];
}

void CServiceApi::Reset() {
    std::lock_guard lock(m_store.Mutex());
    // SMS codes and send times are cleared along with the stored data.
    m_store.Reset();
    m_smsCodes.clear();
    m_smsTimes.clear();
}

void CServiceApi::AddAccount(const Json::Value& account) {
    std::lock_guard lock(m_store.Mutex());
    Json::Value record(Json::objectValue);
    for (const char* key : {"user_pwd", "email", "clinic", "nickname", "sessionid"})
        record[key] = Text(account, key);
    record["patients"] = Json::Value(Json::objectValue);
    m_store.Accounts()[Text(account, "user_name")] = record;
    m_store.Save();
}

int CServiceApi::SmsCode(const std::string& user, int ageSeconds) {
    std::lock_guard lock(m_store.Mutex());
    // Moving stored times back ages the user's SMS budget and codes. For example, 61 seconds frees
    // the budget and 301 seconds lets the next SmsCodeMatches expire the codes.
    for (auto& sent : m_smsTimes[user])
        sent -= std::chrono::seconds(ageSeconds);
    const CSmsCode* latest = nullptr;
    for (auto& [key, sms] : m_smsCodes) {
        // Keys are purpose, a space, then the user. Purposes hold no space, so the text after the
        // first space is the user.
        if (key.substr(key.find(' ') + 1) != user)
            continue;
        sms.issued -= std::chrono::seconds(ageSeconds);
        // Returns the code issued most recently across both purposes.
        if (!latest || sms.issued > latest->issued)
            latest = &sms;
    }
    return latest ? latest->code : -1;
}

std::string CServiceApi::StateText() {
    std::lock_guard lock(m_store.Mutex());
    return ServiceJsonText(m_store.Document());
}
