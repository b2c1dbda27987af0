// Account requests of the cloud client.
#include "core/cloud/CloudAccount.h"

#include "core/base/Lang.h"
#include "core/cloud/CloudEngine.h"
#include "core/cloud/CloudJson.h"
#include "core/cloud/CloudRequest.h"
#include "core/cloud/CloudSession.h"
#include "core/cloud/CloudText.h"
#include "core/platform/Encoding.h"

#include <climits>

namespace {

// Messages for the sign-in request's return codes, Chinese and English, handed to CloudRunRequest;
// codes 43 and 44 both read as a wrong password, and the kCloudAnyRet row carries a %d for any
// other code.
constexpr CCloudRetText kLoginTexts[] = {
    {42, "用户不存在！", "User does not exist!"},
    {43, "用户密码错误！", "User password was incorrect!"},
    {44, "用户密码错误！", "User password was incorrect!"},
    {kCloudAnyRet, "登录失败，错误码 %d！", "Sign in failed with error code %d!"},
};

// The analysis request gives code 50 its own text, a wrong verification code; other codes fall to
// the kCloudAnyRet row.
constexpr CCloudRetText kAnalysisTexts[] = {
    {42, "用户不存在！", "User does not exist!"},
    {50, "验证码错误！", "The verification code was incorrect!"},
    {kCloudAnyRet, "修改失败，错误码 %d！", "Modify failed with error code %d!"},
};

// Here 50 is named an unknown session id, while the analysis table reads the same code as a wrong
// verification code, so each request keeps its own table.
constexpr CCloudRetText kKeepAliveTexts[] = {
    {42, "用户不存在！", "User does not exist!"},
    {50, "未知的会话ID！", "Sign in with unknown session ID!"},
    {kCloudAnyRet, "未知错误码 %d！", "Sign in with unknown error code %d!"},
};

// One table serves both modes of the password reset.
constexpr CCloudRetText kResetTexts[] = {
    {42, "用户不存在！", "User does not exist!"},
    // The service checks the code it sent by SMS; the picture code is checked before asking.
    {50, "短信验证码错误！", "The sms verification code was incorrect!"},
    {kCloudAnyRet, "修改失败，错误码 %d！", "Modify failed with error code %d!"},
};

// Registration reads 43 as a name already taken, where sign-in reads it as a wrong password; 51 to
// 53 cover too many tries, a wrong phone number and an SMS that could not be got.
constexpr CCloudRetText kRegisterTexts[] = {
    {43, "该用户名已注册，请输入其他用户名！",
     "The user name has been registerd, please input another name!"},
    {50, "短信验证码错误！", "The sms verification code was incorrect!"},
    {51, "尝试次数过多，请稍后再试", "Try too many times in short time, please wait and try again"},
    {52, "手机号码错误！", "The phone number was incorrect!"},
    {53, "获取短信失败", "Get sms failed"},
    {kCloudAnyRet, "注册失败，错误码：%d！", "Registe with error code: %d!"},
};

// In the password change, 52 means the old password did not match.
constexpr CCloudRetText kUpdatePasswordTexts[] = {
    {42, "用户不存在！", "User does not exist!"},
    {52, "旧密码错误", "Wrong old password"},
    {kCloudAnyRet, "修改失败，错误码 %d！", "Modify failed with error code %d!"},
};

// The profile update names only 42; every other code takes the %d text.
constexpr CCloudRetText kUpdateUserTexts[] = {
    {42, "用户不存在！", "User does not exist!"},
    {kCloudAnyRet, "修改失败，错误码 %d！", "Modify failed with error code %d!"},
};

// Runs a request whose reply body the caller does not need and returns CloudRunRequest's result;
// taking the table as an array reference keeps its length N for CloudRunRequest.
template <size_t N>
int Run(const char* verb, const char* path, const Json::Value& body, const CCloudRetText (&texts)[N],
        QString& error) {
    // Filled by CloudRunRequest and dropped when Run returns.
    Json::Value reply;
    return CloudRunRequest(verb, path, body, texts, reply, error);
}

// "user_name" as UTF-8.
bool PutUser(Json::Value& body, const QString& userName, QString& error) {
    std::string user;
    // On failure `error` is filled and the body gets no user_name; every caller then returns -1
    // without sending anything.
    if (!CloudUtf8Text(userName, kCloudTextLimit, "user name", user, error))
        return false;
    body["user_name"] = user;
    return true;
}

bool PutPassword(Json::Value& body, const char* key, const QString& password, QString& error) {
    std::string digest;
    // Whatever CloudPasswordText makes of the password is stored under `key`, which is "user_pwd",
    // "old_pwd" or "new_pwd" in this file.
    if (!CloudPasswordText(password, digest, error))
        return false;
    body[key] = digest;
    return true;
}

// A text member of the sign-in reply: the integer 0 and a missing member read as empty.
bool ReadOptionalText(const Json::Value& reply, const char* key, std::string& out) {
    // Tested before CloudReadText, so that an integer 0 turns into an empty string.
    if (CloudIsIntegerZero(reply.get(key, Json::Value()))) {
        out.clear();
        return true;
    }
    return CloudReadText(reply, key, out);
}

} // namespace

int CloudSetServerAddress(const QString& host) {
    // Only stores the host: nothing here checks it, and the result is always 0.
    CloudStoreServerHost(host);
    return 0;
}

int CloudLogin(const QString& userName, const QString& password, QString& error) {
    Json::Value body(Json::objectValue);
    body["mode"] = "force_login";
    // Short-circuit order: a user name that fails its check stops the request before the password
    // is converted.
    if (!PutUser(body, userName, error) || !PutPassword(body, "user_pwd", password, error))
        return -1;
    Json::Value reply;
    if (CloudRunRequest("POST", "base/auth/login", body, kLoginTexts, reply, error) < 0)
        return -1;

    // A session id that is the integer 0 gets its own message, ahead of the general reply check
    // below.
    if (CloudIsIntegerZero(reply.get("sessionid", Json::Value()))) {
        error = LangText(QString::fromUtf8("登录会话ID错误！"),
                         QStringLiteral("Sign in session ID was incorrect!"));
        return -1;
    }
    // All four members are read before anything is stored, so a reply that fails any of them
    // leaves the stored account as it was.
    std::string session, nickname, email, clinic;
    // Without a session every later request is refused, and its refusal would blame the user.
    if (!CloudReadText(reply, "sessionid", session) || session.empty() ||
        !ReadOptionalText(reply, "nickname", nickname) || !ReadOptionalText(reply, "email", email) ||
        !ReadOptionalText(reply, "clinic", clinic)) {
        error = CloudTextBadReply();
        return -1;
    }
    // Through the setter, so that the Login button shows the user; the remembered password stays.
    cloud_user_info account = CloudSignedInAccount();
    // Starts from the current record, so fields not set here carry over; gender is always reset to
    // 0.
    account.state = 3;
    account.user_name = userName;
    // Nickname and email go through AnsiToCString, the clinic through Utf8ToUnicode: the reply's
    // texts are converted by different rules.
    account.nickname = AnsiToCString(nickname);
    account.gender = 0;
    account.email = AnsiToCString(email);
    account.sessionid = session;
    account.clinic = Ccommon::Utf8ToUnicode(clinic);
    CloudSetSignedInAccount(account);
    return 0;
}

int CloudGetAnalysis(const QString& userName, QString& error) {
    Json::Value body(Json::objectValue);
    body["sessionid"] = CloudSignedInAccount().sessionid;
    if (!PutUser(body, userName, error))
        return -1;
    Json::Value reply;
    if (CloudRunRequest("GET", "base/getAnalysis", body, kAnalysisTexts, reply, error, true) < 0)
        return -1;
    // Starts at -1 so that a missing engine counts as a failure; an exception thrown by the loader
    // is caught and counts the same, and both show the message box.
    int loaded = -1;
    if (ICloudEngine* engine = CloudGetEngine()) {
        try {
            loaded = engine->LoadServerDefinitions(reply);
        } catch (...) {
            loaded = -1;
        }
    }
    if (loaded != 0) {
        LangMessageBox(QString::fromUtf8("解析头影测量数据失败！"),
                       QStringLiteral("Parser ceph measurement data failed!"));
        return -1;
    }
    return 0;
}

int CloudKeepAlive(QString& error) {
    Json::Value body(Json::objectValue);
    body["sessionid"] = CloudSignedInAccount().sessionid;
    if (!PutUser(body, CloudSignedInAccount().user_name, error))
        return -1;
    return Run("GET", "base/keepalive", body, kKeepAliveTexts, error);
}

int CloudResetPassword(const QString& userName, const QString& password, const QString& smsCode, int mode,
                       QString& error) {
    Json::Value body(Json::objectValue);
    body["mode"] = mode;
    if (!PutUser(body, userName, error))
        return -1;
    // Only mode 2 adds the code and the new password; any other mode sends just the mode and the
    // user name. A code " 0042" is sent as 42.
    if (mode == 2) {
        body["checkid"] = CloudSmsCodeValue(smsCode);
        if (!PutPassword(body, "user_pwd", password, error))
            return -1;
    }
    return Run("POST", "base/auth/passwd", body, kResetTexts, error);
}

int CloudRegister(const cloud_user_info& record, const QString& smsCode, int mode, QString& error) {
    Json::Value body(Json::objectValue);
    body["mode"] = mode;
    if (!PutUser(body, record.user_name, error))
        return -1;
    // Mode 2 checks the email with CloudAnsiText before the password, so a bad email stops the
    // request first.
    if (mode == 2) {
        std::string email;
        if (!CloudAnsiText(record.email, kCloudTextLimit, "email", email, error) ||
            !PutPassword(body, "user_pwd", record.user_pwd, error))
            return -1;
        body["checkid"] = CloudSmsCodeValue(smsCode);
        body["clinic"] = Ccommon::UnicodeToUtf8(record.clinic);
        body["email"] = email;
    }
    return Run("POST", "base/auth/register", body, kRegisterTexts, error);
}

int CloudUpdatePassword(const QString& oldPassword, const QString& newPassword, QString& error) {
    Json::Value body(Json::objectValue);
    body["sessionid"] = CloudSignedInAccount().sessionid;
    // Names the signed-in user, not one given by the caller.
    if (!PutUser(body, CloudSignedInAccount().user_name, error) ||
        !PutPassword(body, "old_pwd", oldPassword, error) ||
        !PutPassword(body, "new_pwd", newPassword, error))
        return -1;
    return Run("POST", "base/user/update_pwd", body, kUpdatePasswordTexts, error);
}

int CloudUpdateUserInfo(const cloud_user_info& record, QString& error) {
    Json::Value body(Json::objectValue);
    std::string email;
    if (!PutUser(body, record.user_name, error) ||
        !CloudAnsiText(record.email, kCloudTextLimit, "email", email, error))
        return -1;
    // The user name and session id come from the record, not from the signed-in account.
    body["clinic"] = Ccommon::UnicodeToUtf8(record.clinic);
    body["email"] = email;
    body["sessionid"] = record.sessionid;
    return Run("POST", "base/user/update", body, kUpdateUserTexts, error);
}

int CloudSmsCodeValue(const QString& code) {
    qsizetype i = 0;
    // Only spaces and tabs are skipped; a sign is not a digit, so "-5" gives 0.
    while (i < code.size() && (code[i] == QLatin1Char(' ') || code[i] == QLatin1Char('\t')))
        ++i;
    long long value = 0;
    // Stops at the first non-digit: "12a3" gives 12, an empty or blank code gives 0.
    for (; i < code.size() && code[i] >= QLatin1Char('0') && code[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (code[i].unicode() - '0');
        // The test after each digit keeps value within INT_MAX before the next multiplication, so
        // long long cannot overflow; "2147483648" reaches 2147483648 and yields INT_MAX.
        if (value > INT_MAX) // a code that long is no code: keep the largest value
            return INT_MAX;
    }
    return static_cast<int>(value);
}
