// The application object: settings and account records, folders and paths, the bilingual text
// and message helpers. One object, `theApp`; it holds no window itself.
#pragma once

#include "cloud/CloudUserInfo.h"
#include "plovitan/AppConfig.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CMainFrame;
class QObject;

class CPlovitanApp {
public:
    CPlovitanApp();

    // Texts: every message is a (Chinese, English) pair and the English one is used. All but
    // LangStr and LangConfirm run it through printf-style formatting ("%%" is a literal "%").
    QString LangText(const QString& zh, const QString& en) const;
    QString LangStr(const QString& zh, const QString& en) const;
    QString LangFormatStr(const QString& zh, const QString& en, const QString& arg) const;
    QString LangFormatInt(const QString& zh, const QString& en, int arg) const;
    void LangMessageBox(const QString& zh, const QString& en) const;
    void LangMessageBoxStr(const QString& zh, const QString& en, const QString& arg) const;
    void LangMessageBoxInt(const QString& zh, const QString& en, int arg) const;
    bool LangConfirm(const QString& zh, const QString& en) const;
    bool LangConfirmStr(const QString& zh, const QString& en, const QString& arg) const;

    // Names stored in older data, turned into their English forms.
    QString TranslateMethodName(const QString& name) const;
    QString TranslatePhaseName(const QString& name) const;
    bool IsChinesePhaseName(const QString& name) const;
    QString GenderTextToCode(const QString& text) const;
    QString GenderCodeToText(const QString& code) const;

    // Paths, composed from the current folder values on every call.
    QString GetConfigRoot() const;
    QString GetLoginFolder() const;
    QString GetNetUserIniPath() const;
    QString GetTempFolder() const;
    QString GetTempHeadImagePath() const;
    QString GetUserConfigPath(const QString& userName) const;
    QString GetCurrentUserFolder() const;
    QString GetUserHeadImagePath() const;
    QString GetWorkPath(); // appends the trailing "/" to the member itself
    QString GetUserDataFolder() const;
    QString GetPatientDbPath() const;
    QString GetMeasurementFolder() const;
    QString GetMeasurementDbPath() const;

    // Folders and the user configuration file. ReadUserConfig is TRUE only when the file named an
    // existing data folder, which then became the user data folder; WriteUserConfig replaces the
    // file as a whole or leaves the old one.
    bool InitFoldersAndConfig();
    bool CreateConfigFolders();
    bool InitWorkPath();
    bool InitLocalUser();
    void SetUserDataFolder(const QString& folder);
    void SetWorkPath(const QString& path) { m_strWorkPath = path; }
    bool ReadUserConfig(const QString& path);
    bool WriteUserConfig(const QString& path);

    unsigned int m_nAppLook = 0;
    bool m_bHiColorIcons = true;
    CMainFrame* m_pMainFrame = nullptr;
    CAppConfig m_config;
    QString m_strWorkPath;
    cloud_user_info m_loginInfo;
    bool m_bKeepAliveRunning = false;

    // Asks the user for a folder (title, folder shown first); returns it, or an empty text when the
    // user cancels. The program installs a folder dialog; without one every question is cancelled.
    std::function<QString(const QString& title, const QString& startFolder)> m_folderPicker;

    // Scheduled backup of the user data folder: one archive a day, "%04d-%02d-%02d.zip" in the
    // configuration root. TRUE when no backup was due or the archive exists afterwards; a failure
    // to read the data or write the archive is shown and keeps the earlier archive.
    bool BackupUserData(bool force);
    bool BackupUserData(bool force, const QDate& today);
    QString GetBackupArchivePath(const QDate& day) const;
    static bool IsBackupDue(int backupPeriod, const QDate& today);
};

extern CPlovitanApp theApp;
