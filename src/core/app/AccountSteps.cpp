// The account steps of the registration, password-reset and profile dialogs.
#include "core/app/AccountSteps.h"

#include "core/app/PlovitanApp.h"
#include "core/app/SignInSteps.h"
#include "core/base/LangText.h"
#include "core/cloud/CloudAccount.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Messages.h"

#include <QRegularExpression>

namespace {

// Each pair holds the Chinese and the English wording of one message that the steps below show.
constexpr CLangText kNoUserName{"用户名不能为空！", "User name can't be NULL!"};
constexpr CLangText kBadMobile{"无效的手机号码！", "Invalid mobile phone number!"};
constexpr CLangText kNoSmsCode{"手机验证码不能为空！", "Phone verification code can't be NULL!"};
constexpr CLangText kPasswordsDiffer{"两次输入的密码不一致，请重新输入！",
                                     "Two input passwords were not same, please input again!"};
constexpr CLangText kNoEmail{"请输入您的邮箱", "Please input your email"};
constexpr CLangText kNoClinic{"请输入您的工作诊所名称", "Please input your work clinic name"};
constexpr CLangText kLoginFolderFailed{"创建用户登录文件夹'%s'失败！",
                                       "Failed to create user login folder '%s'!"};
constexpr CLangText kRegistered{"恭喜！用户注册成功", " Congratulations! User register successful"};
constexpr CLangText kBadPictureCode{"图片验证码输入错误！", "The picture verification code was incorrect!"};
constexpr CLangText kPasswordReset{"密码修改成功", "Password change success"};
constexpr CLangText kNoPassword{"请输入密码", "Please input password"};
constexpr CLangText kPasswordsInconsistent{"两次输入的密码不一致", "Password two input inconsistency"};
constexpr CLangText kProfileUpdated{"更新信息成功", "Update information sucess"};
constexpr CLangText kPasswordUpdated{"更新密码成功", "Update password sucess"};

// The longest text the number test looks at: its conversion buffer holds 255 bytes and a NUL.
constexpr qsizetype kNumberBufferChars = 255;

// The placeholder that the phone box shows; a number equal to it is treated as empty.
const QString kPhoneCue = QStringLiteral("Phone number");

// The number box, trimmed: empty (or its cue) and the number test, in that order.
bool CheckPhone(const QString& phone) {
    // The number is the account's user name, so an empty number is reported with the user-name
    // message.
    if (phone.isEmpty() || phone == kPhoneCue) {
        theApp.LangMessageBox(kNoUserName);
        return false;
    }
    if (!IsValidMobileNumber(phone)) {
        theApp.LangMessageBox(kBadMobile);
        return false;
    }
    return true;
}

// The checks shared by registration and reset, in their order; a mismatch asks for empty boxes.
CAccountStepResult CheckCodeInput(const CAccountCodeInput& input) {
    // The first failing check shows its message and ends the test, so the user sees one message at
    // a time.
    if (!CheckPhone(input.phone.trimmed()))
        return CAccountStepResult::Refused;
    if (input.smsCode.isEmpty()) {
        theApp.LangMessageBox(kNoSmsCode);
        return CAccountStepResult::Refused;
    }
    // Equality is tested before emptiness, so two different passwords give PasswordsDiffer even
    // when one box is empty, and the dialog clears both.
    if (input.password != input.confirm) {
        theApp.LangMessageBox(kPasswordsDiffer);
        return CAccountStepResult::PasswordsDiffer;
    }
    // Two boxes left at their cues are equal and empty: no account may get an empty password.
    if (input.password.isEmpty()) {
        theApp.LangMessageBox(kNoPassword);
        return CAccountStepResult::Refused;
    }
    return CAccountStepResult::Done;
}

} // namespace

bool IsValidMobileNumber(const QString& text) {
    // Text longer than the cap is refused before the pattern runs, so a 300-character paste
    // returns false at once.
    if (text.size() > kNumberBufferChars)
        return false;
    // ASCII digits only: a Unicode digit or a comma is no digit of a phone number.
    static const QRegularExpression number(QRegularExpression::anchoredPattern(
        QStringLiteral("((13[0-9])|(14[57])|(15[0-35-9])|(17[035-8])|(18[0-9])|166|198|199|(147))[0-9]{8}")));
    // The anchored pattern must match the whole text: a three-digit prefix and exactly eight more
    // digits, so "13800000000" matches, while twelve digits or a leading space do not.
    return number.match(text).hasMatch();
}

cloud_user_info& RegistrationRecord() {
    // A function-local static, built on the first call, keeps the number from the SMS request
    // until the registration step reads it.
    static cloud_user_info record;
    return record;
}

bool RequestRegistrationSms(const QString& phone, const QString& email) {
    const QString number = phone.trimmed();
    if (!CheckPhone(number))
        return false;
    cloud_user_info& record = RegistrationRecord();
    record.email = email;
    // The trimmed number is stored as the user name, and RegisterAccount later uses this value
    // rather than the box.
    record.user_name = number;
    QString error;
    // Step 1 with no code is the SMS request; RegisterAccount sends step 2 with the code.
    if (CloudRegister(record, QString(), 1, error) != 0) {
        ShowMessage(error);
        return false;
    }
    return true;
}

CAccountStepResult RegisterAccount(const CAccountCodeInput& input, const QString& email,
                                   const QString& clinic) {
    // PasswordsDiffer is passed on unchanged so that the dialog can empty its password boxes.
    const CAccountStepResult checked = CheckCodeInput(input);
    if (checked != CAccountStepResult::Done)
        return checked;
    if (email.isEmpty()) {
        theApp.LangMessageBox(kNoEmail);
        return CAccountStepResult::Refused;
    }
    if (clinic.isEmpty()) {
        theApp.LangMessageBox(kNoClinic);
        return CAccountStepResult::Refused;
    }
    cloud_user_info& record = RegistrationRecord();
    // The number becomes a folder name below: it was checked when the code was asked for.
    if (!IsValidMobileNumber(record.user_name)) {
        theApp.LangMessageBox(kBadMobile);
        return CAccountStepResult::Refused;
    }
    // The record changes only after every check has passed, so a refusal before this point leaves
    // it as the SMS request left it.
    record.user_pwd = input.password;
    record.email = email;
    record.clinic = clinic;
    QString error;
    if (CloudRegister(record, input.smsCode, 2, error) != 0) {
        ShowMessage(error);
        return CAccountStepResult::Refused;
    }
    // The account is the number the code was sent to, whatever the box holds now.
    const QString folder = theApp.GetLoginFolder() + QLatin1Char('/') + record.user_name;
    // The folder is made only after the service has taken the registration, and a failure here
    // returns Refused with the folder path in the message.
    if (!CreateFolderIfMissing(folder)) {
        theApp.LangMessageBoxStr(kLoginFolderFailed, folder);
        return CAccountStepResult::Refused;
    }
    theApp.LangNotice(kRegistered);
    return CAccountStepResult::Done;
}

bool RequestResetSms(const QString& phone) {
    const QString number = phone.trimmed();
    if (!CheckPhone(number))
        return false;
    QString error;
    // Step 1 with empty password and code asks for the SMS; ResetAccountPassword sends step 2.
    if (CloudResetPassword(number, QString(), QString(), 1, error) != 0) {
        ShowMessage(error);
        return false;
    }
    return true;
}

CAccountStepResult ResetAccountPassword(const CAccountCodeInput& input, bool pictureCodeAccepted) {
    const CAccountStepResult checked = CheckCodeInput(input);
    if (checked != CAccountStepResult::Done)
        return checked;
    // The picture code is tested after the box checks, so an error in a box is shown first.
    if (!pictureCodeAccepted) {
        theApp.LangMessageBox(kBadPictureCode);
        return CAccountStepResult::Refused;
    }
    QString error;
    // Unlike registration, the reset uses the number now in the box, trimmed again here.
    if (CloudResetPassword(input.phone.trimmed(), input.password, input.smsCode, 2, error) != 0) {
        ShowMessage(error);
        return CAccountStepResult::Refused;
    }
    theApp.LangNotice(kPasswordReset);
    return CAccountStepResult::Done;
}

// Email is tested before clinic; no number is checked because the account is the one signed in.
bool UpdateAccountProfile(const QString& clinic, const QString& email, int gender) {
    if (email.isEmpty()) {
        theApp.LangMessageBox(kNoEmail);
        return false;
    }
    if (clinic.isEmpty()) {
        theApp.LangMessageBox(kNoClinic);
        return false;
    }
    // A fresh record carries only the signed-in user name and session together with the new
    // fields.
    cloud_user_info update;
    update.user_name = theApp.m_loginInfo.user_name;
    update.sessionid = theApp.m_loginInfo.sessionid;
    update.email = email;
    update.clinic = clinic;
    update.gender = gender;
    QString error;
    if (CloudUpdateUserInfo(update, error) != 0) {
        ShowMessage(error);
        return false;
    }
    theApp.LangNotice(kProfileUpdated);
    // The signed-in record changes only after the service accepts, so a failed request leaves it
    // as it was.
    cloud_user_info& account = theApp.m_loginInfo;
    account.gender = gender;
    account.clinic = clinic;
    account.email = email;
    return true;
}

CAccountStepResult ChangeAccountPassword(const QString& oldPassword, const QString& newPassword,
                                         const QString& confirm) {
    const QString oldText = oldPassword.trimmed();
    const QString newText = newPassword.trimmed();
    // Both are trimmed first, so a box holding only spaces counts as empty.
    if (newText.isEmpty() || oldText.isEmpty()) {
        theApp.LangMessageBox(kNoPassword);
        return CAccountStepResult::Refused;
    }
    // The confirmation is trimmed too, so "abc " and "abc" are treated as equal.
    if (newText != confirm.trimmed()) {
        theApp.LangMessageBox(kPasswordsInconsistent);
        return CAccountStepResult::PasswordsDiffer;
    }
    QString error;
    if (CloudUpdatePassword(oldText, newText, error) != 0) {
        ShowMessage(error);
        return CAccountStepResult::Refused;
    }
    theApp.LangNotice(kPasswordUpdated);
    theApp.m_loginInfo.user_pwd = newText;
    // A remembered password that no longer signs in is worse than none; one the user did not ask to
    // remember is never written.
    CAppConfig& config = theApp.m_config;
    const QString user = theApp.m_loginInfo.user_name;
    // The remembered password is rewritten only when remembering is on, the saved user is this
    // account, and the user name is all digits, since that name goes into the config file's path.
    if (config.remember == 1 && config.usrName == user && IsDigitsOnly(user)) {
        config.usePwd = newText;
        theApp.WriteUserConfig(theApp.GetUserConfigPath(user));
    }
    return CAccountStepResult::Done;
}
