// Requests about the user's account on the cloud service: server host, sign-in, analysis
// definitions, keep-alive, SMS codes with password reset and registration, password and profile
// changes. Each returns 0 on success and -1 with a message in `error` (left as it was on success).
#pragma once

#include "core/cloud/CloudUserInfo.h"

#include <QString>

int CloudSetServerAddress(const QString& host);

// Signs in and stores the account (state 3, the session id) in the application's record.
int CloudLogin(const QString& userName, const QString& password, QString& error);
// Fetches the analysis definitions and loads them into the registered engine. A refusal of the
// loader is shown here and leaves `error` untouched.
int CloudGetAnalysis(const QString& userName, QString& error);
// Safe on a worker thread: reads only the server host and the account's name and session id.
int CloudKeepAlive(QString& error);
// Mode 1 asks for an SMS code, mode 2 sets the password with it.
int CloudResetPassword(const QString& userName, const QString& password, const QString& smsCode, int mode,
                       QString& error);
// Mode 1 asks for an SMS code for the record's user name, mode 2 creates the account.
int CloudRegister(const cloud_user_info& record, const QString& smsCode, int mode, QString& error);
int CloudUpdatePassword(const QString& oldPassword, const QString& newPassword, QString& error);
// Stores the record's email and clinic; the record gives the user name and session id.
int CloudUpdateUserInfo(const cloud_user_info& record, QString& error);

// The SMS code as the service takes it: leading blanks skipped, the digits up to the first
// other character, 0 when there are none.
int CloudSmsCodeValue(const QString& code);
