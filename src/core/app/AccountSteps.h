// What the registration, password-reset and profile dialogs do apart from any window: the mobile
// number test, the SMS requests, the checks of the typed values in their order, the changes of the
// account record and the remembered password. The dialogs gather the boxes and call these; each
// failure is shown here (a request's error text as the request words it) before false returns.
#pragma once

#include "core/cloud/CloudUserInfo.h"

#include <QString>

// TRUE when the text is an eleven-digit mainland mobile number of the known prefixes.
bool IsValidMobileNumber(const QString& text);

// The program-wide record that registration fills and the registration request reads; apart from
// the signed-in account record.
cloud_user_info& RegistrationRecord();

// What the code-confirmed account steps take from their boxes. An empty box and one that still
// shows its cue are the same: the cue is only a placeholder.
struct CAccountCodeInput {
    QString phone;
    QString smsCode;
    QString password;
    QString confirm;
};

// How a step that ends the dialog went: done, refused (the dialog stays as it is), or refused
// because the two passwords differ (the dialog empties both password boxes).
enum class CAccountStepResult { Done, Refused, PasswordsDiffer };

// "Get SMS code" of registration: checks the number, stores it and the email into the registration
// record and asks the service to send a code.
bool RequestRegistrationSms(const QString& phone, const QString& email);
// "Registe": checks the boxes, registers the record's number with the code and creates its user
// login folder, then says so.
CAccountStepResult RegisterAccount(const CAccountCodeInput& input, const QString& email,
                                   const QString& clinic);

// "Get verification code" of the password reset.
bool RequestResetSms(const QString& phone);
// "OK" of the password reset: the checks, the picture code last, then the reset on the service.
CAccountStepResult ResetAccountPassword(const CAccountCodeInput& input, bool pictureCodeAccepted);

// "Update Information": the email and clinic on the service, then with the gender into the account.
bool UpdateAccountProfile(const QString& clinic, const QString& email, int gender);
// "Update Password": both trimmed; the account's password becomes the new one, and so does the
// remembered one, but only where the user chose to remember it. PasswordsDiffer when the new one
// and its confirmation differ.
CAccountStepResult ChangeAccountPassword(const QString& oldPassword, const QString& newPassword,
                                         const QString& confirm);
