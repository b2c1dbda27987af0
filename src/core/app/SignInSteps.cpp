// The sign-in sequence without a window.
#include "core/app/SignInSteps.h"

#include "core/app/PlovitanApp.h"
#include "core/cloud/CloudAccount.h"
#include "core/cloud/CloudRequest.h"
#include "core/database/PatientDB.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Messages.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kCueText = QStringLiteral("Phone number");

// The folder, or the message of the step with the path after the helper's own message.
bool MakeFolder(const QString& path, const char* zh, const char* en) {
    if (CreateFolderIfMissing(path))
        return true;
    theApp.LangMessageBoxStr(QString::fromUtf8(zh), QString::fromUtf8(en), path);
    return false;
}

} // namespace

void ListSubFolders(const QString& folder, QStringList& names) {
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    // Unsorted: the order of the listing, as the file system gives it.
    const QStringList entries =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    names += entries;
}

bool IsDigitsOnly(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (QChar c : trimmed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QStringList RememberedUserNames() {
    QStringList folders;
    ListSubFolders(theApp.GetLoginFolder(), folders);
    QStringList names;
    for (const QString& name : folders)
        if (IsDigitsOnly(name) && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    names.sort();
    return names;
}

void SignOutAccount() {
    cloud_user_info signedOut;
    signedOut.state = 2;
    theApp.SetLoginInfo(signedOut);
    // A new sign-in starts from the data folder in use until a remembered user is loaded.
    theApp.ForgetSignInDataFolder();
}

void LoadRememberedUser(const QString& user) {
    // A typed name that is no user's folder name names no file: the values are emptied as for a
    // missing file. The folder the file names may be another program's: it stays a candidate
    // until the sign-in holds its lock.
    const QString name = user.trimmed();
    theApp.ReadSignInConfig(IsDigitsOnly(name) ? theApp.GetUserConfigPath(name) : QString());
}

bool SignInAccount(const CSignInInput& input, const CSignInHooks& hooks) {
    const QString user = input.user.trimmed();
    if (user.isEmpty() || user == kCueText) {
        theApp.LangMessageBox(QString::fromUtf8("用户名不能为空"),
                              QStringLiteral("User name can't be empty"));
        return false;
    }
    // The name becomes folder names below: only what the sign-in field allows, never a path.
    if (!IsDigitsOnly(user)) {
        theApp.LangMessageBox(QString::fromUtf8("无效的手机号码！"),
                              QStringLiteral("Invalid mobile phone number!"));
        return false;
    }
    if (input.password.isEmpty()) {
        theApp.LangMessageBox(QString::fromUtf8("密码不能为空"), QStringLiteral("Password can't be empty"));
        return false;
    }
    // The server box plays no part: the program's own setting names the service.
    const QString server = CloudDefaultServerHost();
    CloudSetServerAddress(server);

    auto wait = [&](bool on) {
        if (hooks.waitCursor)
            hooks.waitCursor(on);
    };
    wait(true);
    QString error;
    if (CloudLogin(user, input.password, error) != 0) {
        wait(false);
        ShowMessage(error);
        return false;
    }
    if (CloudGetAnalysis(user, error) != 0) {
        wait(false);
        // A refused definitions document was reported by the request itself, with no text here.
        if (!error.isEmpty())
            ShowMessage(error);
        return false;
    }
    wait(false);
    if (theApp.m_loginInfo.state != 3)
        return false;

    const QString loginFolder = theApp.GetLoginFolder() + QLatin1Char('/') + user;
    if (!MakeFolder(loginFolder, "创建用户登录文件夹'%s'失败！", "Failed to create user login folder '%s'!"))
        return false;

    QString root;
    const QString configured = theApp.SignInDataFolder();
    if (!configured.isEmpty() && QFileInfo(configured).isDir()) {
        root = QDir::cleanPath(configured);
    } else {
        const QString networkUsers = theApp.GetWorkPath() + QStringLiteral("NetworkUser");
        if (!MakeFolder(networkUsers, "创建用户根文件夹'%s'失败！",
                        "Failed to create user's root folder '%s'!"))
            return false;
        root = networkUsers + QLatin1Char('/') + user;
        if (!MakeFolder(root, "创建用户文件夹'%s'失败！", "Failed to create user folder '%s'!"))
            return false;
    }
    const QString measurement = root + QStringLiteral("/measurement");
    if (!MakeFolder(measurement, "创建用户测量文件夹'%s'失败！",
                    "Failed to create user measurement folder '%s'!"))
        return false;

    theApp.m_loginInfo.user_name = user;
    if (!theApp.TakeDataFolder(root))
        return false;
    CPatientDB db;
    if (!SetupPatientDataBase(db))
        return false;
    // The engine's norm samples and custom methods now come from this user's measurement database.
    if (hooks.reopenMeasurementDb)
        hooks.reopenMeasurementDb();

    CAppConfig& config = theApp.m_config;
    config.usrName = user;
    // A password the user did not ask to remember is kept nowhere, so no file can ever hold it.
    config.usePwd = input.remember ? input.password : QString();
    config.remember = input.remember ? 1 : 0;
    config.serverAddr = server;
    theApp.ForgetSignInDataFolder();
    theApp.WriteUserConfig(theApp.GetUserConfigPath(user));
    theApp.StartKeepAliveTimer();
    return true;
}
