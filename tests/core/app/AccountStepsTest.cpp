// The account steps of the registration, reset and profile dialogs against the local test service
// over real HTTP: the whole life of an account, every refused step with its message and nothing
// changed, the password kept off the disk unless remembered, user names that are no number, and a
// sign-in whose definitions hold elements the engine passes over.
#include "core/cloud/CloudServiceFixture.h"

#include "core/app/AccountSteps.h"
#include "core/app/PlovitanApp.h"
#include "core/app/SignInSteps.h"
#include "core/cloud/CloudAccount.h"
#include "core/engine/CephEngine.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// The number every registration and code request of these tests uses; its prefix is one the
// mobile-number check accepts.
const QString kNumber = QStringLiteral("13912345678");

// Fixture helpers over the account service test: building inputs, reading the service's codes,
// snapshotting the disk and signing in.
class AccountSteps : public CAccountServiceTest {
protected:
    // Field order is phone, code, password, confirmation, as the account steps read it.
    static CAccountCodeInput Input(const QString& phone, const QString& code, const QString& password,
                                   const QString& confirm) {
        return CAccountCodeInput{phone, code, password, confirm};
    }
    // The SMS code the test service holds for the number, as text, as a user would type it.
    static QString Code(const QString& number) { return QString::number(SmsCode(number.toStdString())); }

    // Every file and folder under the configuration root and the work path, so that a step that
    // must change nothing on disk can be checked whole.
    static QStringList DiskState() {
        // Each entry is a path followed by its content in base64, so a new, removed or changed
        // file, hidden ones included, changes the list.
        QStringList entries;
        for (const QString& root : {theApp.GetConfigRoot(), theApp.GetWorkPath()}) {
            QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                entries << path + QLatin1Char(' ') + QString::fromLatin1(ReadFileBytes(path).toBase64());
            }
        }
        // Sorted, so the iteration order of the file system cannot make two equal states differ.
        entries.sort();
        return entries;
    }

    static bool SignInAs(const QString& user, const QString& password, bool remember) {
        // Default hooks: the sign-in runs with nothing of its own added.
        return SignInAccount(CSignInInput{user, password, remember}, CSignInHooks());
    }

    // Registers kNumber with `password` through both steps.
    void Register(const QString& password) {
        // The leading blank must not make the request fail, so blanks around the number are
        // dropped before it is used.
        ASSERT_TRUE(RequestRegistrationSms(QStringLiteral(" ") + kNumber, QStringLiteral("a@b.cn")));
        // On failure the recorded messages, joined by "|", tell which check refused the
        // registration.
        ASSERT_EQ(RegisterAccount(Input(kNumber, Code(kNumber), password, password), QStringLiteral("a@b.cn"),
                                  QStringLiteral("Clinic")),
                  CAccountStepResult::Done)
            << Recorder().Messages().join('|').toStdString();
    }
};

// The check takes the text exactly as given: a leading blank or a trailing newline fails it,
// unlike the registration request.
TEST_F(AccountSteps, MobileNumbersOfTheKnownPrefixesPass) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"13812345678", true},   {"14712345678", true},    {"16612345678", true},  {"19912345678", true},
        {"14512345678", true},   {"15512345678", true},    {"17812345678", true},  {"1381234567", false},
        {"12812345678", false},  {"16512345678", false},   {"1381234567a", false}, {"138123456789", false},
        {"14,12345678", false},  {"15412345678", false},   {"17112345678", false}, {"", false},
        {" 13812345678", false}, {"13812345678\n", false},
    };
    // Each case reports its text, so a failing number is named in the output.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidMobileNumber(QString::fromLatin1(c.text)), c.valid) << c.text;
    // Digits of another script are no digits of a phone number; a long paste never matches.
    EXPECT_FALSE(IsValidMobileNumber(QStringLiteral("138١٢٣٤٥٦٧٨")));
    // Eleven valid digits followed by 300 more: 311 characters must fail, so only the exact length
    // passes.
    EXPECT_FALSE(IsValidMobileNumber(QStringLiteral("13812345678") + QString(300, QLatin1Char('1'))));
}

TEST_F(AccountSteps, AnAccountIsRegisteredSignedInChangedAndResetThroughTheService) {
    Register(QStringLiteral("first-pw"));
    // The message is expected exactly, leading blank included.
    EXPECT_EQ(Recorder().Messages(),
              QStringList{QStringLiteral(" Congratulations! User register successful")});
    // Equal lists mean every message was shown as a notice, none as a warning.
    EXPECT_EQ(Recorder().Notices(), Recorder().Messages()) << "a notice of success, not a warning";
    // Registration makes a login folder named after the number.
    EXPECT_TRUE(QFileInfo(theApp.GetLoginFolder() + QLatin1Char('/') + kNumber).isDir());
    const Json::Value stored = State()["accounts"][kNumber.toStdString()];
    // The service stores the password's MD5, not the password.
    EXPECT_EQ(stored["user_pwd"].asString(), Md5Of(QStringLiteral("first-pw")));
    EXPECT_EQ(stored["clinic"].asString(), "Clinic");
    EXPECT_EQ(RememberedUserNames(), QStringList{kNumber}); // the sign-in dialog offers it now

    Recorder().Clear();
    // Signed in without remembering the password.
    ASSERT_TRUE(SignInAs(kNumber, QStringLiteral("first-pw"), false))
        << Recorder().Messages().join('|').toStdString();
    EXPECT_EQ(theApp.m_loginInfo.user_name, kNumber);
    EXPECT_EQ(theApp.m_loginInfo.email, QStringLiteral("a@b.cn"));

    // Blanks around the passwords are not part of them.
    ASSERT_EQ(ChangeAccountPassword(QStringLiteral(" first-pw "), QStringLiteral(" second-pw"),
                                    QStringLiteral("second-pw ")),
              CAccountStepResult::Done);
    // The notice text is expected exactly as the step shows it.
    EXPECT_EQ(Recorder().Notices().last(), QStringLiteral("Update password sucess"));
    // The login record keeps the new password without the blanks typed around it.
    EXPECT_EQ(theApp.m_loginInfo.user_pwd, QStringLiteral("second-pw"));
    QString error;
    // The old password no longer signs in at the service: CloudLogin answers -1.
    EXPECT_EQ(CloudLogin(kNumber, QStringLiteral("first-pw"), error), -1);
    ASSERT_TRUE(SignInAs(kNumber, QStringLiteral("second-pw"), false))
        << Recorder().Messages().join('|').toStdString();

    Recorder().Clear();
    ASSERT_TRUE(RequestResetSms(kNumber));
    // The reset takes the SMS code just requested and a picture flag of true.
    ASSERT_EQ(
        ResetAccountPassword(
            Input(kNumber, Code(kNumber), QStringLiteral("third-pw"), QStringLiteral("third-pw")), true),
        CAccountStepResult::Done);
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Password change success")});
    // After the reset the second password is refused as the first was.
    EXPECT_EQ(CloudLogin(kNumber, QStringLiteral("second-pw"), error), -1);
    ASSERT_TRUE(SignInAs(kNumber, QStringLiteral("third-pw"), false))
        << Recorder().Messages().join('|').toStdString();

    // The profile: the service and then the account record take the new values.
    Recorder().Clear();
    // The clinic name holds non-ASCII characters; gender 1 is stored as given.
    ASSERT_TRUE(UpdateAccountProfile(QStringLiteral("新诊所"), QStringLiteral("n@b.cn"), 1));
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Update information sucess")});
    EXPECT_EQ(Recorder().Notices(), Recorder().Messages());
    EXPECT_EQ(theApp.m_loginInfo.clinic, QStringLiteral("新诊所"));
    EXPECT_EQ(theApp.m_loginInfo.gender, 1);
    // The service's record, not only the local one, holds the new email.
    EXPECT_EQ(State()["accounts"][kNumber.toStdString()]["email"].asString(), "n@b.cn");
}

TEST_F(AccountSteps, EveryWrongStepShowsItsMessageAndChangesNothing) {
    // An existing account for the taken-number and reset cases.
    AddAccount(QStringLiteral("13800138000"), QStringLiteral("secret"));
    // Requested so that a valid code exists for the cases that need one.
    ASSERT_TRUE(RequestRegistrationSms(kNumber, QStringLiteral("a@b.cn")));
    const QString good = Code(kNumber);
    // A six-digit code one higher, wrapping at a million: 123456 gives 123457 and 999999 gives 0,
    // so it never equals the good code.
    const QString bad = QString::number((good.toInt() + 1) % 1000000);
    const QString pw = QStringLiteral("pw");
    struct Case {
        const char* what;
        std::function<bool()> step;
        const char* message;
    };
    // Each factory copies its arguments into a closure, so the step runs only inside the loop
    // below, after the snapshots.
    const auto registers = [&](CAccountCodeInput input, const QString& email, const QString& clinic) {
        return [=] { return RegisterAccount(input, email, clinic) == CAccountStepResult::Done; };
    };
    const auto resets = [&](CAccountCodeInput input, bool picture) {
        return [=] { return ResetAccountPassword(input, picture) == CAccountStepResult::Done; };
    };
    const QString mail = QStringLiteral("a@b.cn"), clinic = QStringLiteral("C");
    // The cases run in this order against one service state; the bad-code case counts as one wrong
    // guess at the registration code.
    const Case cases[] = {
        {"empty number", registers(Input(QString(), good, pw, pw), mail, clinic), "User name can't be NULL!"},
        {"cue as number", registers(Input(QStringLiteral("Phone number"), good, pw, pw), mail, clinic),
         "User name can't be NULL!"},
        {"no mobile", registers(Input(QStringLiteral("12345678901"), good, pw, pw), mail, clinic),
         "Invalid mobile phone number!"},
        {"no code", registers(Input(kNumber, QString(), pw, pw), mail, clinic),
         "Phone verification code can't be NULL!"},
        {"passwords differ", registers(Input(kNumber, good, pw, QStringLiteral("pw ")), mail, clinic),
         "Two input passwords were not same, please input again!"},
        {"empty passwords", registers(Input(kNumber, good, QString(), QString()), mail, clinic),
         "Please input password"},
        {"no email", registers(Input(kNumber, good, pw, pw), QString(), clinic), "Please input your email"},
        {"no clinic", registers(Input(kNumber, good, pw, pw), mail, QString()),
         "Please input your work clinic name"},
        {"bad code", registers(Input(kNumber, bad, pw, pw), mail, clinic),
         "The sms verification code was incorrect!"},
        {"taken number", [] { return RequestRegistrationSms(QStringLiteral("13800138000"), QString()); },
         "The user name has been registerd, please input another name!"},
        {"reset of no account", [] { return RequestResetSms(QStringLiteral("13700000000")); },
         "User does not exist!"},
        {"reset without the code",
         resets(Input(QStringLiteral("13800138000"), QStringLiteral("1"), pw, pw), true),
         "The sms verification code was incorrect!"},
        {"reset, passwords differ", resets(Input(QStringLiteral("13800138000"), good, pw, QString()), false),
         "Two input passwords were not same, please input again!"},
        {"reset, empty passwords",
         resets(Input(QStringLiteral("13800138000"), good, QString(), QString()), true),
         "Please input password"},
        {"reset, wrong picture code", resets(Input(QStringLiteral("13800138000"), good, pw, pw), false),
         "The picture verification code was incorrect!"},
        {"profile without email", [] { return UpdateAccountProfile(QStringLiteral("C"), QString(), 0); },
         "Please input your email"},
        {"profile without clinic", [] { return UpdateAccountProfile(QString(), QStringLiteral("e"), 0); },
         "Please input your work clinic name"},
        {"new password empty",
         [] {
             // A new password of blanks only counts as empty.
             return ChangeAccountPassword(QStringLiteral("old"), QStringLiteral("  "), {}) ==
                    CAccountStepResult::Done;
         },
         "Please input password"},
        {"passwords inconsistent",
         [] {
             // The change-password step has its own text for differing passwords, not the
             // registration one.
             return ChangeAccountPassword(QStringLiteral("o"), QStringLiteral("n"), QStringLiteral("m")) ==
                    CAccountStepResult::Done;
         },
         "Password two input inconsistency"},
        {"wrong old password",
         [] {
             // The new passwords agree here, so only the old one can be refused.
             return ChangeAccountPassword(QStringLiteral("o"), QStringLiteral("n"), QStringLiteral("n")) ==
                    CAccountStepResult::Done;
         },
         "Wrong old password"},
    };
    // Signed in after the cases are built and before the snapshots, since the profile and password
    // cases need an account and every case is compared against this state.
    SignIn();
    const cloud_user_info account = theApp.m_loginInfo;
    const QStringList disk = DiskState();
    const Json::Value accounts = State()["accounts"];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder().Clear();
        // Each case must fail with exactly its one message and leave the service's accounts, the
        // disk and the login record as they were.
        EXPECT_FALSE(c.step());
        EXPECT_EQ(Recorder().Messages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(State()["accounts"], accounts);
        EXPECT_EQ(DiskState(), disk);
        EXPECT_EQ(theApp.m_loginInfo.clinic, account.clinic);
        EXPECT_EQ(theApp.m_loginInfo.user_pwd, account.user_pwd);
    }
    // The code survived the one wrong guess and still registers the number it was sent to (the
    // refused request for the taken number had put that number into the record).
    RegistrationRecord().user_name = kNumber;
    Recorder().Clear();
    // One wrong guess did not use up the code.
    EXPECT_EQ(RegisterAccount(Input(kNumber, good, pw, pw), mail, clinic), CAccountStepResult::Done)
        << Recorder().Messages().join('|').toStdString();
}

TEST_F(AccountSteps, WithTheServiceDownEveryRequestFailsAndNothingChanges) {
    // Signed in while the service still answers, so the profile and password steps have an
    // account.
    SignIn();
    const QStringList disk = DiskState();
    // Nothing listens on this loopback address.
    CloudSetServerAddress(QStringLiteral("127.0.0.2"));
    const QString pw = QStringLiteral("pw");
    const std::function<bool()> steps[] = {
        [] { return RequestRegistrationSms(kNumber, QString()); },
        [&] {
            // Email and clinic are non-empty, so the local checks pass and the request is what
            // fails.
            return RegisterAccount(Input(kNumber, QStringLiteral("1"), pw, pw), pw, pw) ==
                   CAccountStepResult::Done;
        },
        [] { return RequestResetSms(kNumber); },
        [&] {
            return ResetAccountPassword(Input(kNumber, QStringLiteral("1"), pw, pw), true) ==
                   CAccountStepResult::Done;
        },
        [] { return UpdateAccountProfile(QStringLiteral("C"), QStringLiteral("e"), 1); },
        [&] {
            // The right old password, so only the unreachable service can refuse the change.
            return ChangeAccountPassword(QString::fromLatin1(kPassword), pw, pw) == CAccountStepResult::Done;
        },
    };
    const cloud_user_info account = theApp.m_loginInfo;
    for (const auto& step : steps) {
        Recorder().Clear();
        EXPECT_FALSE(step());
        // Exactly one message per step, matched by prefix since the rest of it may vary.
        ASSERT_EQ(Recorder().Messages().size(), 1);
        EXPECT_TRUE(Recorder().Messages()[0].startsWith(QStringLiteral("Connect server failed")))
            << Recorder().Messages()[0].toStdString();
    }
    EXPECT_EQ(DiskState(), disk);
    EXPECT_EQ(theApp.m_loginInfo.gender, account.gender);
    EXPECT_EQ(theApp.m_loginInfo.email, account.email);
    // A failed registration leaves no login folder for the number.
    EXPECT_FALSE(QFileInfo::exists(theApp.GetLoginFolder() + QLatin1Char('/') + kNumber));
}

TEST_F(AccountSteps, TheServiceCodeIsGoodOnceForFiveMinutesAndFiveGuesses) {
    const QString pw = QStringLiteral("pw");
    const QString mail = QStringLiteral("a@b.cn"), clinic = QStringLiteral("C");
    // Expired: five minutes and a second after it was sent.
    ASSERT_TRUE(RequestRegistrationSms(kNumber, mail));
    // The second argument asks for the code as it stands 301 seconds later, past five minutes.
    const QString expired = QString::number(SmsCode(kNumber.toStdString(), 301));
    // Refused, not Done: the expired code matches nothing.
    EXPECT_EQ(RegisterAccount(Input(kNumber, expired, pw, pw), mail, clinic), CAccountStepResult::Refused);
    EXPECT_EQ(Recorder().Messages().last(), QStringLiteral("The sms verification code was incorrect!"));

    // Guessed at: the fifth wrong guess takes the right code with it.
    ASSERT_TRUE(RequestRegistrationSms(kNumber, mail));
    const QString code = Code(kNumber);
    // Five wrong guesses, code + 1 to code + 5 modulo a million; their results are not checked.
    for (int i = 1; i <= 5; ++i)
        RegisterAccount(Input(kNumber, QString::number((code.toInt() + i) % 1000000), pw, pw), mail, clinic);
    // After the fifth wrong guess the right code is refused as well.
    EXPECT_EQ(RegisterAccount(Input(kNumber, code, pw, pw), mail, clinic), CAccountStepResult::Refused);
    // An empty code (sent as 0) never matches either.
    EXPECT_EQ(RegisterAccount(Input(kNumber, QStringLiteral(" "), pw, pw), mail, clinic),
              CAccountStepResult::Refused);
    // None of the refused attempts created the account at the service.
    EXPECT_FALSE(State()["accounts"].isMember(kNumber.toStdString()));

    // A fresh code does it once; the number is then taken.
    ASSERT_TRUE(RequestRegistrationSms(kNumber, mail));
    const QString fresh = Code(kNumber);
    EXPECT_EQ(RegisterAccount(Input(kNumber, fresh, pw, pw), mail, clinic), CAccountStepResult::Done);
    // The same code a second time is refused: the code is spent and the number is taken.
    EXPECT_EQ(RegisterAccount(Input(kNumber, fresh, pw, pw), mail, clinic), CAccountStepResult::Refused);
    // Three SMS a minute (the first of this test is older by now): a fourth is refused until the
    // minute is over.
    ASSERT_TRUE(RequestResetSms(kNumber));
    // The second and third registration requests and this reset request fill the minute's three,
    // so this one is refused.
    EXPECT_FALSE(RequestResetSms(kNumber));
    // The refusal reaches the user as the service's error code in the message.
    EXPECT_EQ(Recorder().Messages().last(), QStringLiteral("Modify failed with error code 51!"));
    // Called for its effect of moving past the minute; its code is not used.
    SmsCode(kNumber.toStdString(), 61);
    // A reset code is no registration code and the other way round.
    ASSERT_TRUE(RequestResetSms(kNumber));
    // The registration code does not pass the reset step.
    EXPECT_EQ(ResetAccountPassword(Input(kNumber, fresh, pw, pw), true), CAccountStepResult::Refused);
}

TEST_F(AccountSteps, APasswordReachesTheDiskOnlyWhenRemembered) {
    SignIn();
    const QString user = QString::fromLatin1(kUser);
    const QString pw = QString::fromLatin1(kPassword);
    const QString config = theApp.GetUserConfigPath(user);
    const QString netUser = theApp.GetNetUserIniPath();
    // What the files hold of a password: the line's value after "usePwd:".
    const auto storedPassword = [](const QString& path) {
        const QByteArray text = ReadFileBytes(path);
        const qsizetype at = text.indexOf("usePwd:");
        return at < 0 ? QByteArray("<no line>") : text.mid(at + 7, text.indexOf('\n', at) - at - 7);
    };
    // Reads the file into m_config and returns the password only when the file marks it as
    // remembered.
    const auto remembered = [&](const QString& path) {
        theApp.ReadUserConfig(path);
        return theApp.m_config.remember == 1 ? theApp.m_config.usePwd : QStringLiteral("<not remembered>");
    };

    ASSERT_TRUE(SignInAs(user, pw, false));
    theApp.WriteUserConfig(netUser); // what the program writes at exit
    // Not remembered: both files keep the line but with an empty value.
    EXPECT_EQ(storedPassword(config), QByteArray());
    EXPECT_EQ(storedPassword(netUser), QByteArray());

    ASSERT_TRUE(SignInAs(user, pw, true));
    theApp.WriteUserConfig(netUser);
    // Remembered: the file holds a value, but not the password in plain bytes, and reading it back
    // gives the password again.
    EXPECT_FALSE(storedPassword(config).isEmpty());
    EXPECT_FALSE(ReadFileBytes(config).contains(kPassword));
    EXPECT_EQ(remembered(config), pw);

    // Unticking the box removes the password remembered before.
    ASSERT_TRUE(SignInAs(user, pw, false));
    theApp.WriteUserConfig(netUser);
    EXPECT_EQ(storedPassword(config), QByteArray());
    EXPECT_EQ(storedPassword(netUser), QByteArray());

    // A password change while not remembering writes nothing.
    const QByteArray before = ReadFileBytes(config);
    ASSERT_EQ(ChangeAccountPassword(pw, QStringLiteral("changed"), QStringLiteral("changed")),
              CAccountStepResult::Done);
    // Byte for byte the same file: not remembering, the change wrote nothing.
    EXPECT_EQ(ReadFileBytes(config), before);

    // Remembered, the change replaces the remembered password, which then signs in.
    ASSERT_TRUE(SignInAs(user, QStringLiteral("changed"), true));
    ASSERT_EQ(
        ChangeAccountPassword(QStringLiteral("changed"), QStringLiteral("again"), QStringLiteral("again")),
        CAccountStepResult::Done);
    // The remembered value is the new password, and the value read back signs in.
    EXPECT_EQ(remembered(config), QStringLiteral("again"));
    EXPECT_TRUE(SignInAs(user, theApp.m_config.usePwd, true));
}

TEST_F(AccountSteps, AConfigurationFileThatCannotBeWrittenIsNamed) {
    SignIn();
    const QString user = QString::fromLatin1(kUser);
    const QString pw = QString::fromLatin1(kPassword);
    const QString config = theApp.GetUserConfigPath(user);
    // A folder in the file's place: no file can be written there, whatever rights the test has.
    QFile::remove(config);
    ASSERT_TRUE(QDir().mkpath(config));
    const QStringList named{"Failed to write the configuration file '" + config + "'!"};
    Recorder().Clear();
    // The sign-in itself succeeds; only the failed write is reported, naming the path.
    EXPECT_TRUE(SignInAs(user, pw, true));
    EXPECT_EQ(Recorder().Messages(), named);

    Recorder().Clear();
    EXPECT_EQ(ChangeAccountPassword(pw, QStringLiteral("changed"), QStringLiteral("changed")),
              CAccountStepResult::Done);
    // The change is done and announced, then the same write failure is reported after it.
    EXPECT_EQ(Recorder().Messages(), QStringList{"Update password sucess"} + named);
}

TEST_F(AccountSteps, AUserNameThatIsNoNumberIsRefusedBeforeAnyFolderOrRequest) {
    AddAccount(QStringLiteral("13800138000"), QStringLiteral("secret"));
    const QStringList disk = DiskState();
    // Path walks, letters, an inner blank, a full-width digit, ".." and a trailing slash: none is
    // a valid number.
    for (const char* name :
         {"../../x", "13800138000/../../x", "abc", "138 0013", "1380013800０", "..", "13800138000/"}) {
        SCOPED_TRACE(name);
        Recorder().Clear();
        EXPECT_FALSE(SignInAs(QString::fromUtf8(name), QStringLiteral("secret"), true));
        EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Invalid mobile phone number!")});
        // The refusal comes before any folder or file is made.
        EXPECT_EQ(DiskState(), disk);
    }
    // No request reached the service either.
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(QFileInfo::exists(theApp.GetWorkPath() + QStringLiteral("NetworkUser")));

    // A typed name that is no number names no configuration file to read.
    WriteFileBytes(theApp.GetConfigRoot() + QStringLiteral("/x/config.ini"),
                   "usrName:13800138000\nremember\n");
    // A name that would walk out of the user folders must not read that file: nothing is
    // remembered and no user name is taken.
    LoadRememberedUser(QStringLiteral("../x"));
    EXPECT_EQ(theApp.m_config.remember, 0);
    EXPECT_TRUE(theApp.m_config.usrName.isEmpty());
}

TEST_F(AccountSteps, SignInCompletesOnDefinitionsWithElementsTheEnginePassesOver) {
    AddAccount(QStringLiteral("13800138000"), QStringLiteral("secret"));
    // Created first, since the engine's norms and methods live there.
    ASSERT_TRUE(QDir().mkpath(theApp.GetMeasurementFolder())); // the engine's norms and methods
    CCephEngine engine;
    // The sign-in loads the service's definitions into this engine; it is cleared at the end,
    // before the engine leaves scope.
    CloudSetEngine(&engine);
    // A landmark outside the catalogue, a part type beyond the tracing groups, a measurement the
    // catalogue does not have, a method that lists it and a method type given twice.
    Fault("/base/getAnalysis", R"({"ret": 0,
        "all_ceph_points": [
          {"ptMainIndex": 6, "cephPtLeft": {"x": 1, "y": 2}, "cephPtRight": {"x": 3, "y": 4}, "part_type": 64, "point_name": "S"},
          {"ptMainIndex": 24, "cephPtLeft": {"x": 1, "y": 2}, "cephPtRight": {"x": 3, "y": 4}, "part_type": 8, "point_name": "Q"},
          {"ptMainIndex": 7, "cephPtLeft": {"x": 5, "y": 6}, "cephPtRight": {"x": 7, "y": 8}, "part_type": 8, "point_name": "N"}],
        "simple_ceph_points": [],
        "all_measurements": [
          {"MeasureIndex": 4, "requiredPt": [6, 7], "sample_default": ["X", "", "1.0", "1.0"]},
          {"MeasureIndex": 1, "requiredPt": [6, 7], "sample_default": ["SN", "", "82.0", "3.5"]}],
        "ceph_meth_points_full": [{"point_index": 6, "measure_type": 1}, {"point_index": 7, "measure_type": 1}],
        "all_default_ceph_methods": [{"MethodType": 1, "MeasureIdx": [1, 4]}, {"MethodType": 1, "MeasureIdx": [1]}]})");
    Recorder().Clear();
    // Without remembering, so the sign-in writes no password.
    ASSERT_TRUE(SignInAs(QStringLiteral("13800138000"), QStringLiteral("secret"), false))
        << Recorder().Messages().join('|').toStdString();
    // The elements the engine passes over cost no message.
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
    EXPECT_EQ(theApp.m_loginInfo.state, 3);
    // S is known to the catalogue and keeps its index; Q, index 24, is outside it and has no
    // index.
    EXPECT_EQ(engine.GetPointIndexByName(QStringLiteral("S")), 6);
    EXPECT_EQ(engine.GetPointIndexByName(QStringLiteral("Q")), kNoPointIndex);
    // Two methods result even though the definitions name type 1 twice.
    ASSERT_EQ(engine.m_methods.size(), 2u);
    EXPECT_EQ(engine.m_methods[0].MethodName, QStringLiteral("Downs"));
    // The first method keeps the measurement list of the first entry of type 1, index 4 included,
    // though the catalogue lacks it.
    EXPECT_EQ(engine.m_methods[0].methMeasure, (std::vector<int>{1, 4}));
    EXPECT_EQ(engine.m_methods[0].methPoint, (std::vector<ceph_method_point>{{6, 3}, {7, 3}}));
    CloudSetEngine(nullptr);
}

} // namespace
