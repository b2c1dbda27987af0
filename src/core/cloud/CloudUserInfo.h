// The signed-in account record (see CloudSession.h).
#pragma once

#include <QString>

#include <string>

struct cloud_user_info {
    int state = 0; // 0 before the first sign-in dialog, 2 signed out, 3 signed in
    QString user_name;
    QString nickname;
    int gender = 0; // 0 male, otherwise female
    QString email;
    QString user_pwd;
    QString clinic;
    std::string sessionid;
};
