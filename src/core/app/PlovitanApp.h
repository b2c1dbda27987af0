// The application object: settings and account records, folders and paths, the bilingual text
// and message helpers. One object, `theApp`; it holds no window itself.
#pragma once

#include "core/base/AppConfig.h"
#include "core/base/LangText.h"
#include "core/cloud/CloudUserInfo.h"

#include <QDate>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CKeepAlive;
class CLockFile;
class CMainFrame;
class IAppWindow;
class QFont;
class QImage;
class QObject;
enum class CStartupStep;
enum class CYesNoCancel;
struct CStartupHooks;

class CPlovitanApp {
public:
    CPlovitanApp();
    ~CPlovitanApp();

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
    // The same for a pair out of a message table.
    QString LangStr(const CLangText& text) const;
    QString LangFormatStr(const CLangText& text, const QString& arg) const;
    void LangMessageBox(const CLangText& text) const;
    void LangMessageBoxStr(const CLangText& text, const QString& arg) const;
    // A notice of success in the user's language (an information box).
    void LangNotice(const CLangText& text) const;
    void LangNoticeStr(const CLangText& text, const QString& arg) const;
    CYesNoCancel LangAskYesNoCancelStr(const QString& zh, const QString& en, const QString& arg) const;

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
    // file as a whole, or leaves the old one and says which file could not be written.
    bool InitFoldersAndConfig();
    bool CreateConfigFolders();
    bool InitWorkPath();
    bool InitLocalUser();
    void SetUserDataFolder(const QString& folder);
    // Makes an existing folder the user data folder only once its lock is held (LockDataFolder);
    // false, with the folder left as it was, when another process has it.
    bool TakeDataFolder(const QString& folder);
    void SetWorkPath(const QString& path) { m_strWorkPath = path; }
    bool ReadUserConfig(const QString& path);
    bool WriteUserConfig(const QString& path);
    // A remembered user's "config.ini" as the sign-in dialog reads it: the sign-in values as
    // ReadUserConfig takes them, while the data folder it names only waits for the sign-in, which
    // takes it once it holds that folder's lock. A missing file names none.
    void ReadSignInConfig(const QString& path);
    // The folder the next sign-in takes as the user's root: the one the last sign-in configuration
    // named (empty when it named none), else the current data folder.
    QString SignInDataFolder() const;
    // The sign-in took its folder: the next one starts again from the current data folder.
    void ForgetSignInDataFolder() { m_signInDataFolder.reset(); }
    // The data folder written back: the configured one while a missing configured folder is
    // replaced by the local fallback, else the current one.
    QString StoredDataFolder() const;

    unsigned int m_nAppLook = 0;
    bool m_bHiColorIcons = true;
    CMainFrame* m_pMainFrame = nullptr;
    // The program's object (`theApp`) installs these three below itself, where the rest of the
    // core reads them (AppConfigRecord, AppWorkPathRecord, CloudSignedInAccount).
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

    // Image services. LoadResourceImage decodes the picture compiled in under that id and type
    // (":/png/423.png" for 423, "PNG"); FALSE, with `out` untouched, when there is none or it cannot
    // be decoded. DrawWatermark stamps the configured watermark (picture over text) 50 pixels in
    // from the corner (the image's width and height) when it is switched on.
    bool LoadResourceImage(int id, const QString& type, QImage& out) const;
    void DrawWatermark(QImage& image, QPointF corner) const;
    // Width and height of the bounds of the text's glyph outlines in that font.
    QSizeF MeasureWatermarkText(const QFont& font, const QString& text) const;

    // --- Start-up, shut-down, signed-in state and keep-alive ---

    // Start-up in its order: instance guard, profile, folders and configuration, patient database,
    // main window, sign-in, patient browser. FALSE when a step stopped it (after its message).
    bool InitInstance(const CStartupHooks& hooks);
    // Shut-down: the keep-alive stops, then, unless start-up was refused by the instance guard or
    // stopped before the configuration was read, the configuration file is written and the
    // scheduled backup made. Returns the exit code, 0.
    int ExitInstance();
    // TRUE when another instance runs (after the message); this instance then holds no lock.
    bool CheckSingleInstance();
    // Holds the lock of the current data folder, which two processes (of one or two users) never
    // share; the lock of an earlier folder is let go. False, after a message naming the user and
    // (once its lock file says) the process that hold it, when another process has the folder.
    bool LockDataFolder();
    CStartupStep GetStartupStep() const { return m_startupStep; }
    // Ends the program as a normal exit does. The message loop ends; asked before the loop runs
    // (while a dialog of start-up is still up), it is remembered, and the loop is never entered.
    void Quit();
    bool IsQuitRequested() const { return m_bQuitRequested; }

    // The signed-in account; the main window's Login button shows the user name when signed in
    // (state 3), else "LogIn".
    void SetLoginInfo(int state, const QString& userName, const QString& nickname, int gender,
                      const QString& email, const std::string& sessionId, const QString& clinic);
    void SetLoginInfo(const cloud_user_info& info);
    // The keep-alive of the signed-in session: every m_nKeepAliveIntervalMs a request on a worker
    // thread; a failure stops it, says so once and signs out through the main window.
    void StartKeepAliveTimer();
    void StopKeepAliveTimer();
    bool IsKeepAliveRequestInFlight() const;

    // Opens an image (an empty path: a document without one) in a new window of the main window.
    bool OpenDocument(const QString& path);
    void AddToRecentFileList(const QString& path);
    // The About box; defined in the window library.
    void OnAppAbout();

    IAppWindow* m_pAppWindow = nullptr; // the main window, as this object reaches it
    int m_nKeepAliveIntervalMs = 60000;
    QStringList m_recentFiles; // most recent first, at most five

private:
    void OnKeepAliveFailed();
    // The Login button: the user name when signed in, else "LogIn".
    void ShowLoginOnButton() const;

    std::unique_ptr<CKeepAlive> m_pKeepAlive;
    std::unique_ptr<CLockFile> m_pInstanceLock;
    std::unique_ptr<CLockFile> m_pDataFolderLock;
    CStartupStep m_startupStep{};
    bool m_bConfigReady = false;    // the configuration was read: writing it back keeps its values
    bool m_bRefused = false;        // another instance runs: this one writes nothing
    bool m_bQuitRequested = false;  // the program is to end, whether or not the loop ran yet
    QString m_configuredDataFolder; // "PatientsDir:" of the last file read, as written
    QString m_missingDataFolder;    // the configured folder that was missing at start-up
    QString m_fallbackDataFolder;   // the folder that stands in for it

    // "PatientsDir:" of the sign-in configuration last read, until a sign-in takes it.
    std::optional<QString> m_signInDataFolder;
};

extern CPlovitanApp theApp;
