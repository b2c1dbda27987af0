// Account requests against the local test service.
#include "CloudServiceFixture.h"

#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudAccount.h"
#include "core/platform/Encoding.h"
#include "support/TestSupport.h"

namespace {

// Builds the record the registration cases share: a phone-number user name, a password with CJK
// characters, and an email and clinic that mix CJK and ASCII. The body checks below can then show
// which fields go out hashed, which go through CStringToAnsi and which go as fixed bytes.
cloud_user_info Registration() {
    cloud_user_info record;
    record.user_name = QStringLiteral("13900139000");
    record.user_pwd = QStringLiteral("新密码1");
    record.email = QStringLiteral("李@example.com");
    record.clinic = QStringLiteral("华西 Clinic");
    return record;
}

} // namespace

using CloudAccount = CCloudServiceTest;

// Each CBodyCase names a path, a method, the call to make and the exact text the service must
// receive, with the members in key order. A member that a request adds, drops or renames fails
// here. SignIn comes first because the keep-alive, analysis, password and profile requests carry
// the signed-in session and user.
TEST_F(CloudAccount, RequestBodiesHoldTheirMembersInKeyOrder) {
    SignIn();
    const std::string session = theApp.m_loginInfo.sessionid;
    const std::string user = kUser;
    const cloud_user_info record = Registration();
    const std::string recordUser = "13900139000";
    cloud_user_info profile;
    // The profile gets its own session id, and the expected update body carries "PROFILE-SESSION"
    // rather than the signed-in one. So the update takes its session from the record passed in,
    // not from the stored login.
    profile.user_name = QString::fromLatin1(kUser);
    profile.email = QStringLiteral("新@example.com");
    profile.clinic = QStringLiteral("口腔 Clinic");
    profile.sessionid = "PROFILE-SESSION";

    // The reset request for an SMS code and mode.
    const auto reset = [](const char* code, int mode) -> Request {
        // The inner lambda copies code and mode, because the Request it returns is called after
        // reset has returned.
        return [=](QString& e) {
            return CloudResetPassword(QStringLiteral("13700137000"), QStringLiteral("pw"),
                                      QString::fromLatin1(code), mode, e);
        };
    };
    // A reset in mode 1 or 3 sends only mode and user name. Mode 2 adds checkid and the hashed
    // password, and its code " 0077x" arrives as checkid 77, so leading blanks, leading zeros and
    // trailing letters are dropped when the code is read as a number. Registration in mode 1 sends
    // only mode and user name, even with a code. Mode 2 with no code sends checkid 0 and every
    // field, the password as MD5 and the email through CStringToAnsi. Login sends mode
    // "force_login" and the password's MD5.
    const CBodyCase cases[] = {
        {"/base/auth/login", "POST",
         [](QString& e) { return CloudLogin(QStringLiteral("张三"), QStringLiteral("密码"), e); },
         Body({Member("mode", "force_login"), Member("user_name", "\xE5\xBC\xA0\xE4\xB8\x89"),
               Member("user_pwd", Md5Of(QStringLiteral("密码")))})},
        {"/base/getAnalysis", "GET",
         [](QString& e) { return CloudGetAnalysis(QStringLiteral("13700137000"), e); },
         Body({Member("sessionid", session), Member("user_name", "13700137000")})},
        {"/base/keepalive", "GET", [](QString& e) { return CloudKeepAlive(e); },
         Body({Member("sessionid", session), Member("user_name", user)})},
        {"/base/auth/passwd", "POST", reset("77", 1),
         Body({Member("mode", 1), Member("user_name", "13700137000")})},
        {"/base/auth/passwd", "POST", reset(" 0077x", 2),
         Body({Member("checkid", 77), Member("mode", 2), Member("user_name", "13700137000"),
               Member("user_pwd", Md5Of(QStringLiteral("pw")))})},
        {"/base/auth/passwd", "POST", reset("77", 3),
         Body({Member("mode", 3), Member("user_name", "13700137000")})},
        {"/base/auth/register", "POST",
         [&](QString& e) { return CloudRegister(record, QStringLiteral("9"), 1, e); },
         Body({Member("mode", 1), Member("user_name", recordUser)})},
        {"/base/auth/register", "POST", [&](QString& e) { return CloudRegister(record, QString(), 2, e); },
         Body({Member("checkid", 0), Member("clinic", "\xE5\x8D\x8E\xE8\xA5\xBF Clinic"),
               Member("email", CStringToAnsi(record.email)), Member("mode", 2),
               Member("user_name", recordUser), Member("user_pwd", Md5Of(record.user_pwd))})},
        {"/base/user/update_pwd", "POST",
         [](QString& e) { return CloudUpdatePassword(QStringLiteral("old"), QStringLiteral("new"), e); },
         Body({Member("new_pwd", Md5Of(QStringLiteral("new"))),
               Member("old_pwd", Md5Of(QStringLiteral("old"))), Member("sessionid", session),
               Member("user_name", user)})},
        {"/base/user/update", "POST", [&](QString& e) { return CloudUpdateUserInfo(profile, e); },
         Body({Member("clinic", "\xE5\x8F\xA3\xE8\x85\x94 Clinic"),
               Member("email", CStringToAnsi(profile.email)), Member("sessionid", "PROFILE-SESSION"),
               Member("user_name", user)})},
    };
    // ExpectBodies makes each call and compares what the service received with the case's path,
    // method and body.
    ExpectBodies(cases);
}

// A ret code means different things to different requests. 43 is a wrong password for login but a
// failed modify for analysis, and 42 is an unknown user everywhere except registration, where it
// falls to the numbered message. A code that a request has no message for is reported with the
// code in its text, as with 45 for login or -7 for keep-alive.
TEST_F(CloudAccount, EveryRetCodeSelectsItsMessage) {
    const cloud_user_info record = Registration();
    struct Case {
        const char* path;
        Request request;
        int ret;
        const char* error;
    };
    const Request login = [](QString& e) {
        return CloudLogin(QStringLiteral("13800138000"), QStringLiteral("pw"), e);
    };
    const Request analysis = [](QString& e) { return CloudGetAnalysis(QStringLiteral("13800138000"), e); };
    const Request keepAlive = [](QString& e) { return CloudKeepAlive(e); };
    const Request reset = [](QString& e) {
        return CloudResetPassword(QStringLiteral("13800138000"), QStringLiteral("pw"), QStringLiteral("1"), 2,
                                  e);
    };
    // Registration is exercised in mode 2 only, with the code "1".
    const Request registration = [&](QString& e) { return CloudRegister(record, QStringLiteral("1"), 2, e); };
    const Request password = [](QString& e) {
        return CloudUpdatePassword(QStringLiteral("a"), QStringLiteral("b"), e);
    };
    // The profile update is given the registration record, which sets no session id of its own.
    const Request profile = [&](QString& e) { return CloudUpdateUserInfo(record, e); };
    const Case cases[] = {
        {"/base/auth/login", login, 42, "User does not exist!"},
        {"/base/auth/login", login, 43, "User password was incorrect!"},
        {"/base/auth/login", login, 44, "User password was incorrect!"},
        {"/base/auth/login", login, 45, "Sign in failed with error code 45!"},
        {"/base/getAnalysis", analysis, 42, "User does not exist!"},
        {"/base/getAnalysis", analysis, 50, "The verification code was incorrect!"},
        {"/base/getAnalysis", analysis, 43, "Modify failed with error code 43!"},
        {"/base/keepalive", keepAlive, 42, "User does not exist!"},
        {"/base/keepalive", keepAlive, 50, "Sign in with unknown session ID!"},
        {"/base/keepalive", keepAlive, -7, "Sign in with unknown error code -7!"},
        {"/base/auth/passwd", reset, 42, "User does not exist!"},
        {"/base/auth/passwd", reset, 50, "The sms verification code was incorrect!"},
        {"/base/auth/passwd", reset, 1, "Modify failed with error code 1!"},
        {"/base/auth/register", registration, 43,
         "The user name has been registerd, please input another name!"},
        {"/base/auth/register", registration, 50, "The sms verification code was incorrect!"},
        {"/base/auth/register", registration, 51,
         "Try too many times in short time, please wait and try again"},
        {"/base/auth/register", registration, 52, "The phone number was incorrect!"},
        {"/base/auth/register", registration, 53, "Get sms failed"},
        {"/base/auth/register", registration, 42, "Registe with error code: 42!"},
        {"/base/user/update_pwd", password, 42, "User does not exist!"},
        {"/base/user/update_pwd", password, 52, "Wrong old password"},
        {"/base/user/update_pwd", password, 50, "Modify failed with error code 50!"},
        {"/base/user/update", profile, 42, "User does not exist!"},
        {"/base/user/update", profile, 52, "Modify failed with error code 52!"},
    };
    for (const Case& c : cases) {
        // The path's reply holds nothing but {"ret":N}, so the message comes from the code alone;
        // for example, ret 45 on login gives "Sign in failed with error code 45!".
        Fault(c.path, "{\"ret\":" + std::to_string(c.ret) + "}");
        QString error;
        // Every code in the table is a failure, so each request must give -1 together with its
        // text.
        EXPECT_EQ(c.request(error), -1) << c.path << " " << c.ret;
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.path << " " << c.ret;
    }
    EXPECT_EQ(theApp.m_loginInfo.sessionid, "no-session"); // no failed request touched the account
}

// AddAccount puts the account on the service with an ANSI email, a byte-form clinic and an ANSI
// nickname. After CloudLogin the stored login must hold them decoded, with state 3, gender 0 and
// the session id the service recorded.
TEST_F(CloudAccount, SignInStoresTheAccountFromTheReply) {
    AddAccount(QString::fromLatin1(kUser), QString::fromLatin1(kPassword),
               CStringToAnsi(QStringLiteral("张@例.cn")), "\xE5\x8D\x8E\xE8\xA5\xBF",
               CStringToAnsi(QStringLiteral("小李")));
    // Set beforehand to show that a successful login leaves the stored password as it was, rather
    // than writing the one typed.
    theApp.m_loginInfo.user_pwd = QStringLiteral("kept");
    // Preset so that a success which writes to error is caught.
    QString error = QStringLiteral("untouched");
    ASSERT_EQ(CloudLogin(QString::fromLatin1(kUser), QString::fromLatin1(kPassword), error), 0);
    EXPECT_EQ(error, QStringLiteral("untouched"));
    const cloud_user_info& account = theApp.m_loginInfo;
    EXPECT_EQ(account.state, 3);
    EXPECT_EQ(account.user_name, QString::fromLatin1(kUser));
    EXPECT_EQ(account.nickname, QStringLiteral("小李"));
    EXPECT_EQ(account.email, QStringLiteral("张@例.cn"));
    EXPECT_EQ(account.clinic, QStringLiteral("华西"));
    EXPECT_EQ(account.gender, 0);
    EXPECT_EQ(account.user_pwd, QStringLiteral("kept"));
    EXPECT_EQ(account.sessionid, State()["accounts"][kUser]["sessionid"].asString());
    // The service's session ids are 32 characters long, so a truncated or padded copy fails here.
    EXPECT_EQ(account.sessionid.size(), 32u);

    // The service's own answers for a wrong password and an unknown user.
    EXPECT_EQ(CloudLogin(QString::fromLatin1(kUser), QStringLiteral("wrong"), error), -1);
    EXPECT_EQ(error, QStringLiteral("User password was incorrect!"));
    EXPECT_EQ(CloudLogin(QStringLiteral("13000000000"), QString::fromLatin1(kPassword), error), -1);
    EXPECT_EQ(error, QStringLiteral("User does not exist!"));
}

// Each reply carries ret 0, so success rests on the reply's shape. A numeric session id has its
// own message. An array, missing or empty session id gets the format message, and a non-string
// nickname or email is refused. The one reply with nickname, email and clinic all 0 is accepted
// and its session "S" is stored.
TEST_F(CloudAccount, SignInRefusesABadSessionAndKeepsTheAccount) {
    struct Case {
        std::string reply;
        int result;
        const char* error;
        const char* session;
    };
    const Case cases[] = {
        {R"({"ret":0,"sessionid":0})", -1, "Sign in session ID was incorrect!", "no-session"},
        {R"({"ret":0,"sessionid":[1]})", -1, "The server's reply has an unexpected format!", "no-session"},
        {R"({"ret":0,"sessionid":"S","nickname":5})", -1, "The server's reply has an unexpected format!",
         "no-session"},
        {R"({"ret":0,"sessionid":"S","email":{}})", -1, "The server's reply has an unexpected format!",
         "no-session"},
        {R"({"ret":0,"sessionid":"S","nickname":0,"email":0,"clinic":0})", 0, "", "S"},
        {R"({"ret":0})", -1, "The server's reply has an unexpected format!", "no-session"},
        {R"({"ret":0,"sessionid":""})", -1, "The server's reply has an unexpected format!", "no-session"},
    };
    for (const Case& c : cases) {
        // Reset before every case, so a success in one case can't leave a session or state that
        // the next case then appears to keep.
        theApp.m_loginInfo.sessionid = "no-session";
        theApp.m_loginInfo.state = 2;
        Fault("/base/auth/login", c.reply);
        QString error;
        EXPECT_EQ(CloudLogin(QString::fromLatin1(kUser), QString::fromLatin1(kPassword), error), c.result)
            << c.reply;
        EXPECT_EQ(theApp.m_loginInfo.sessionid, c.session) << c.reply;
        // State 3 follows only a success; a refused reply leaves the 2 set above.
        EXPECT_EQ(theApp.m_loginInfo.state, c.result == 0 ? 3 : 2) << c.reply;
        // The success case's empty text is not compared, since error is not checked after a
        // success.
        if (c.result != 0) {
            EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.reply;
        }
    }
}

// The signed-in analysis request hands its definitions to the fixture's engine and shows nothing.
// A reply without usable measurement data, or no engine at all, gives -1 and one recorded message,
// while the error text stays as it was.
TEST_F(CloudAccount, DefinitionsGoToTheEngineOrTheRefusalIsShown) {
    SignIn();
    QString error = QStringLiteral("untouched");
    ASSERT_EQ(CloudGetAnalysis(QString::fromLatin1(kUser), error), 0);
    // m_loaded is what the engine was given, and its first measurement must have index 1.
    EXPECT_EQ(m_engine.m_loaded["all_measurements"][0]["MeasureIndex"].asInt(), 1);
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    struct Case {
        std::string reply;
    };
    const Case refused[] = {{R"({"all_ceph_points":[]})"}, {R"({"other":1})"}};
    for (const Case& c : refused) {
        // Cleared for each case, so each refusal must be shown exactly once and is not counted
        // with the previous one.
        Recorder().Clear();
        Fault("/base/getAnalysis", c.reply);
        EXPECT_EQ(CloudGetAnalysis(QString::fromLatin1(kUser), error), -1);
        EXPECT_EQ(error, QStringLiteral("untouched")); // the refusal is shown, not returned
        EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Parser ceph measurement data failed!")});
    }
    CloudSetEngine(nullptr); // no engine: nothing can take the definitions
    Recorder().Clear();
    // With no engine, the request still fails with the same shown message.
    EXPECT_EQ(CloudGetAnalysis(QString::fromLatin1(kUser), error), -1);
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Parser ceph measurement data failed!")});
}

TEST_F(CloudAccount, KeepAliveFollowsTheSession) {
    SignIn();
    QString error = QStringLiteral("untouched");
    EXPECT_EQ(CloudKeepAlive(error), 0);
    EXPECT_EQ(error, QStringLiteral("untouched"));
    // Signing in elsewhere gives the account a new session.
    const std::string mine = theApp.m_loginInfo.sessionid;
    // Signing in again with the same credentials replaces the account's session on the service.
    // Putting the old id back leaves the client holding an id the service no longer knows.
    ASSERT_EQ(CloudLogin(QString::fromLatin1(kUser), QString::fromLatin1(kPassword), error), 0);
    theApp.m_loginInfo.sessionid = mine;
    EXPECT_EQ(CloudKeepAlive(error), -1);
    // The stale id is refused with the session message, not with an unknown-user one.
    EXPECT_EQ(error, QStringLiteral("Sign in with unknown session ID!"));
}

// Mode 1 asks for an SMS code, which SmsCode reads back from the service, and mode 2 then
// registers only with that code. The same mode 1 and mode 2 pair drives the password reset at the
// end.
TEST_F(CloudAccount, RegistrationAndPasswordResetWorkWithTheSmsCode) {
    cloud_user_info record = Registration();
    QString error;
    ASSERT_EQ(CloudRegister(record, QString(), 1, error), 0) << error.toStdString();
    // Read after the mode 1 request, so it is the code just sent.
    const std::string code = std::to_string(SmsCode("13900139000"));
    EXPECT_EQ(CloudRegister(record, QStringLiteral("1"), 2, error), -1);
    EXPECT_EQ(error, QStringLiteral("The sms verification code was incorrect!"));
    ASSERT_EQ(CloudRegister(record, QString::fromStdString(code), 2, error), 0) << error.toStdString();
    const Json::Value stored = State()["accounts"]["13900139000"];
    // The service holds the password as an MD5 hash and the email as ANSI bytes.
    EXPECT_EQ(stored["user_pwd"].asString(), Md5Of(record.user_pwd));
    EXPECT_EQ(stored["email"].asString(), CStringToAnsi(record.email));
    EXPECT_EQ(stored["clinic"].asString(), "\xE5\x8D\x8E\xE8\xA5\xBF Clinic");
    // Asking for a code again fails once the name is taken.
    EXPECT_EQ(CloudRegister(record, QString(), 1, error), -1);
    EXPECT_EQ(error, QStringLiteral("The user name has been registerd, please input another name!"));
    record.user_name = QStringLiteral("12345");
    // A five-digit name is refused as a phone number.
    EXPECT_EQ(CloudRegister(record, QString(), 1, error), -1);
    EXPECT_EQ(error, QStringLiteral("The phone number was incorrect!"));

    // Mode 1 needs neither password nor code, matching the body test, where it sends only mode and
    // user name.
    ASSERT_EQ(CloudResetPassword(QStringLiteral("13900139000"), QString(), QString(), 1, error), 0);
    ASSERT_EQ(CloudResetPassword(QStringLiteral("13900139000"), QStringLiteral("reset!"),
                                 QString::number(SmsCode("13900139000")), 2, error),
              0);
    // After the reset, the registered password is refused and only the new one signs in.
    EXPECT_EQ(CloudLogin(QStringLiteral("13900139000"), QStringLiteral("新密码1"), error), -1);
    EXPECT_EQ(CloudLogin(QStringLiteral("13900139000"), QStringLiteral("reset!"), error), 0)
        << error.toStdString();
}

// A wrong old password is refused by the service. The right one makes the service store the MD5 of
// the new password, and the session is kept. The profile update then writes the clinic and email.
TEST_F(CloudAccount, PasswordAndProfileChangesReachTheService) {
    SignIn();
    QString error;
    EXPECT_EQ(CloudUpdatePassword(QStringLiteral("not it"), QStringLiteral("next"), error), -1);
    EXPECT_EQ(error, QStringLiteral("Wrong old password"));
    const std::string session = theApp.m_loginInfo.sessionid;
    ASSERT_EQ(CloudUpdatePassword(QString::fromLatin1(kPassword), QStringLiteral("next"), error), 0);
    EXPECT_EQ(State()["accounts"][kUser]["user_pwd"].asString(), Md5Of(QStringLiteral("next")));
    // Changing the password leaves the signed-in session in place.
    EXPECT_EQ(theApp.m_loginInfo.sessionid, session);

    // Copied from the login, so the update carries the signed-in user and session.
    cloud_user_info profile = theApp.m_loginInfo;
    profile.email = QStringLiteral("new@example.com");
    profile.clinic = QStringLiteral("新诊所");
    ASSERT_EQ(CloudUpdateUserInfo(profile, error), 0) << error.toStdString();
    // The clinic is compared as fixed bytes, while the email, plain ASCII, is stored as it was
    // sent.
    EXPECT_EQ(State()["accounts"][kUser]["clinic"].asString(), "\xE6\x96\xB0\xE8\xAF\x8A\xE6\x89\x80");
    EXPECT_EQ(State()["accounts"][kUser]["email"].asString(), "new@example.com");
}

// Each text must fit in 127 bytes in its encoding. A name of 128 ASCII characters, a password of
// 64 two-byte characters (128 bytes) and an email of 128 characters are each refused with a
// message naming the field, and nothing reaches the service.
TEST_F(CloudAccount, TextsTooLongForTheBodyAreRefusedBeforeSending) {
    struct Case {
        Request request;
        const char* error;
    };
    // 128 bytes, one more than the 127 that fit.
    const QString longText(128, QLatin1Char('1'));
    const QString longAnsi(64, QChar(0x5F20)); // 64 characters of two ANSI bytes each
    cloud_user_info record = Registration();
    record.email = QString(128, QLatin1Char('e'));
    const Case cases[] = {
        {[&](QString& e) { return CloudLogin(longText, QStringLiteral("pw"), e); },
         "The user name is too long!"},
        {[&](QString& e) { return CloudLogin(QStringLiteral("1"), longAnsi, e); },
         "The password is too long!"},
        {[&](QString& e) { return CloudRegister(record, QString(), 2, e); }, "The email is too long!"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(c.request(error), -1);
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        EXPECT_FALSE(error.contains(longAnsi)); // a password is never shown
    }
    // None of the refused calls made a request.
    EXPECT_TRUE(Requests().empty());
    QString error;
    // Worked: 127 ASCII bytes for the name and 63 × 2 + 1 = 127 bytes for the password both fit.
    // So this request is sent, and the service answers that the user is unknown.
    EXPECT_EQ(
        CloudLogin(QString(127, QLatin1Char('1')), QString(63, QChar(0x5F20)) + QLatin1Char('x'), error), -1);
    EXPECT_EQ(error, QStringLiteral("User does not exist!")); // 127 bytes still fit
}
