// The settings record of the application: sign-in values of the user configuration file and the
// columns of the patient database's settings row.
#pragma once

#include "core/platform/ColorRef.h"

#include <QString>

struct CAppConfig {
    QString PatientsDir; // user data folder, kept ending in "/"
    QString usrName;
    QString usePwd; // plain in memory, enciphered in the file
    QString serverAddr;
    int remember = 0;

    int DBVersion = 0;
    bool AddPicWaterMark = false;
    QString WaterMarkString;
    QString fontPicWaterMark;
    CColorRef colorWaterMark;
    int WaterMarkSize = 0;
    QString WaterMarkImage;
    int BackupPeriod = 0; // 1 daily, 2 weekly; bit 0x1000 set: automatic backup off
};
