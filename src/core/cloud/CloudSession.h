// The signed-in account: the one record from which the requests take the user and the session.
// The application object installs its record here at start-up.
#pragma once

#include "core/cloud/CloudUserInfo.h"

#include <functional>

// Makes this the signed-in account record, with the listener that hears of every sign-in and
// sign-out (the application shows the user on its Login button); null puts back an empty record.
void CloudInstallAccountRecord(cloud_user_info* account, std::function<void()> listener);
cloud_user_info& CloudSignedInAccount();
// Replaces the record and tells the listener.
void CloudSetSignedInAccount(const cloud_user_info& info);
