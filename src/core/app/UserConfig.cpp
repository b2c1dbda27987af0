// Start-up folders (configuration, work path, user data folder) and the user configuration file
// with its enciphered password.
#include "core/app/UserConfig.h"

#include "core/app/PlovitanApp.h"
#include "core/base/Lang.h"
#include "core/engine/Aes.h"
#include "core/platform/Encoding.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Folders.h"
#include "core/platform/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr size_t kMaxValueBytes = 128; // eight cipher blocks
constexpr CLangText kConfigWriteFailed{"写入配置文件'%s'失败！",
                                       "Failed to write the configuration file '%s'!"};
constexpr char kKeySetting[] = "UserConfig/CipherKey";
constexpr char kIvSetting[] = "UserConfig/CipherIv";

// A stored password value that holds a line feed cannot stand raw in a line; it is written as this
// mark and the value in hex instead. Its length is odd, so readers that expect raw whole blocks
// take it for an unreadable value, and it never clashes with a raw value (always whole blocks).
constexpr char kHexMark = '#';

struct CConfigCipher {
    uint8_t key[kAesKeySize];
    uint8_t iv[kAesBlockSize];
};

// Takes `count` bytes given as hex text in the profile; `out` stays as it was when the setting is
// missing or malformed.
bool ReadCipherSetting(const QSettings& profile, const char* name, uint8_t* out, size_t count) {
    const QByteArray text = profile.value(QLatin1String(name)).toString().trimmed().toLatin1();
    if (text.size() != static_cast<qsizetype>(2 * count))
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    const QByteArray bytes = QByteArray::fromHex(text);
    std::memcpy(out, bytes.constData(), count);
    return true;
}

// The cipher pair of the configuration file: the profile's values when set, else the built-in pair.
CConfigCipher LoadConfigCipher() {
    CConfigCipher cipher;
    for (size_t i = 0; i < kAesKeySize; ++i)
        cipher.key[i] = static_cast<uint8_t>((i * 37 + 11) ^ 0x5A);
    for (size_t i = 0; i < kAesBlockSize; ++i)
        cipher.iv[i] = static_cast<uint8_t>((i * 53 + 7) ^ 0xC3);
    const auto profile = OpenProfile();
    ReadCipherSetting(*profile, kKeySetting, cipher.key, kAesKeySize);
    ReadCipherSetting(*profile, kIvSetting, cipher.iv, kAesBlockSize);
    return cipher;
}

std::string EncodeStoredPassword(const std::string& value) {
    if (value.find('\n') == std::string::npos)
        return value;
    return kHexMark + QByteArray::fromStdString(value).toHex().toStdString();
}

std::string DecodeStoredPassword(const std::string& stored) {
    if (stored.size() % 2 == 0 || stored[0] != kHexMark)
        return stored;
    for (size_t i = 1; i < stored.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(stored[i])))
            return stored;
    return QByteArray::fromHex(QByteArray::fromStdString(stored.substr(1))).toStdString();
}

bool TakeValue(const std::string& line, const char* key, std::string& rest) {
    const size_t n = std::strlen(key);
    if (line.compare(0, n, key) != 0)
        return false;
    rest = line.substr(n);
    return true;
}

// The sign-in values of a configuration file into the record, each emptied first, and the data
// folder it names (not taken here). False when the file is missing, unreadable or empty.
bool ReadConfigValues(const QString& path, CAppConfig& config, QString& dataFolder) {
    config.usrName.clear();
    config.usePwd.clear();
    config.serverAddr.clear();
    config.remember = 0;
    dataFolder.clear();

    std::vector<std::string> lines;
    if (!QFileInfo::exists(path) || !ReadConfigLines(path, lines) || lines.empty())
        return false;
    std::string rest;
    for (const std::string& line : lines) {
        if (TakeValue(line, "PatientsDir:", rest))
            dataFolder = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
        else if (TakeValue(line, "usrName:", rest))
            config.usrName = StdStringToCString(rest);
        else if (TakeValue(line, "usePwd:", rest))
            config.usePwd = StdStringToCString(DecryptConfigValue(DecodeStoredPassword(rest)));
        else if (TakeValue(line, "remember", rest))
            config.remember = 1;
        else if (TakeValue(line, "serverAddr:", rest))
            config.serverAddr = StdStringToCString(rest);
    }
    return true;
}

} // namespace

bool ReadConfigLines(const QString& path, std::vector<std::string>& lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read with a bound, whatever the size says (a file may grow meanwhile).
    const QByteArray data = file.read(kMaxConfigFileBytes + 1);
    if (data.size() > kMaxConfigFileBytes) {
        theApp.LangMessageBoxStr(QStringLiteral("配置文件'%s'太大！"),
                                 QStringLiteral("The configuration file '%s' is too large!"), path);
        return false;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == '\n') {
            lines.emplace_back(data.constData() + start, i - start);
            start = i + 1;
        }
    }
    if (start < data.size())
        lines.emplace_back(data.constData() + start, data.size() - start);
    return true;
}

bool WriteConfigLines(const QString& path, const std::vector<std::string>& lines) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Before anything is written: the file holds the user's enciphered password.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    bool written = true;
    for (const std::string& line : lines) {
        written = written && file.write(line.data(), static_cast<qint64>(line.size())) ==
                                 static_cast<qint64>(line.size());
        written = written && file.write("\n", 1) == 1;
    }
    if (!written)
        file.cancelWriting();
    return CommitSaveFile(file) && written;
}

std::string EncryptConfigValue(const QString& password, int length) {
    if (length <= 0 || length >= static_cast<int>(kMaxValueBytes))
        return {};
    const std::string ansi = CStringToStdString(password.left(length));
    if (ansi.empty() || ansi.size() >= kMaxValueBytes)
        return {};
    uint8_t buffer[kMaxValueBytes] = {};
    buffer[0] = static_cast<uint8_t>(ansi.size());
    std::memcpy(buffer + 1, ansi.data(), ansi.size());
    const size_t size = (ansi.size() + 1 + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize;

    const CConfigCipher cipher = LoadConfigCipher();
    AesContext ctx;
    AesInitContextIv(ctx, cipher.key, cipher.iv);
    AesCbcEncrypt(ctx, buffer, size);
    return std::string(reinterpret_cast<const char*>(buffer), size);
}

std::string DecryptConfigValue(const std::string& value) {
    // Eight blocks are the longest value the writer makes (a password of 112 to 127 bytes).
    if (value.empty() || value.size() > kMaxValueBytes || value.size() % kAesBlockSize != 0)
        return {};
    uint8_t buffer[kMaxValueBytes];
    std::memcpy(buffer, value.data(), value.size());
    const CConfigCipher cipher = LoadConfigCipher();
    AesContext ctx;
    AesInitContextIv(ctx, cipher.key, cipher.iv);
    AesCbcDecrypt(ctx, buffer, value.size());

    const int length = static_cast<int8_t>(buffer[0]);
    if (length <= 0)
        return {};
    // A wrong key gives any length byte: never read past the deciphered bytes.
    const size_t available = std::min(static_cast<size_t>(length), value.size() - 1);
    const char* text = reinterpret_cast<const char*>(buffer + 1);
    return std::string(text, strnlen(text, available));
}

std::string CStringToStdString(const QString& text) {
    return CStringToAnsi(text);
}

QString StdStringToCString(const std::string& text) {
    return AnsiToCString(text);
}

bool CPlovitanApp::InitFoldersAndConfig() {
    if (!CreateConfigFolders() || !InitWorkPath())
        return false;
    if (ReadUserConfig(GetNetUserIniPath()))
        return CreateFolderIfMissing(GetMeasurementFolder());
    // A configured folder that is missing (an unmounted share) is named to the user, and stays
    // the configured one unless the user picks another while the local folder stands in for it.
    m_missingDataFolder.clear();
    m_fallbackDataFolder.clear();
    if (!m_configuredDataFolder.isEmpty() && !QFileInfo::exists(m_configuredDataFolder)) {
        SetUserDataFolder(m_configuredDataFolder); // shows which folder is invalid
        m_missingDataFolder = m_configuredDataFolder;
    }
    if (!InitLocalUser())
        return false;
    if (!m_missingDataFolder.isEmpty())
        m_fallbackDataFolder = GetUserDataFolder();
    return true;
}

QString CPlovitanApp::StoredDataFolder() const {
    if (!m_missingDataFolder.isEmpty() && GetUserDataFolder() == m_fallbackDataFolder)
        return m_missingDataFolder;
    return GetUserDataFolder();
}

bool CPlovitanApp::CreateConfigFolders() {
    // The configuration root sits in the user's data folder, which a fresh account may not have yet.
    QDir().mkpath(QFileInfo(GetConfigRoot()).path());
    if (!CreateFolderIfMissing(GetConfigRoot())) {
        LangMessageBox(QStringLiteral("创建用户配置文件夹失败！"),
                       QStringLiteral("Create user config folder failed!"));
        return false;
    }
    if (!CreateFolderIfMissing(GetLoginFolder())) {
        LangMessageBox(QStringLiteral("创建用户登录文件夹失败！"),
                       QStringLiteral("Create user login folder failed!"));
        return false;
    }
    if (!CreateFolderIfMissing(GetTempFolder())) {
        LangMessageBoxStr(QStringLiteral("创建用户临时文件夹'%s'失败！"),
                          QStringLiteral("Failed to create user temp folder '%s'!"), GetTempFolder());
        return false;
    }
    return true;
}

bool CPlovitanApp::InitWorkPath() {
    SetWorkPath(DefaultWorkPath());
    if (!CreateFolderIfMissing(GetWorkPath())) {
        // The fallback is the root of the program's folders: the user's home.
        const QString systemRoot = QDir::cleanPath(QDir::homePath());
        const QString title = LangText(QStringLiteral("选择病人信息保存路径"),
                                       QStringLiteral("Select save patient information path"));
        const QString picked = m_folderPicker ? m_folderPicker(title, systemRoot) : QString();
        if (!picked.isEmpty()) {
            SetWorkPath(picked);
        } else {
            LangMessageBoxStr(QStringLiteral("创建病人数据失败！将使用系统根目录%s！"),
                              QStringLiteral("Create patient data failed! Will use system root folder %s!"),
                              systemRoot);
            SetWorkPath(systemRoot);
        }
    }
    if (GetWorkPath().isEmpty()) {
        LangMessageBox(QStringLiteral("Zevra路径不能为空！"), QStringLiteral("Zevra path can't be null!"));
        return false;
    }
    return true;
}

bool CPlovitanApp::InitLocalUser() {
    const QString workPath = GetWorkPath();
    // A database left in the work path by an earlier installation stays the data folder.
    if (QFileInfo(workPath + QStringLiteral("patients.db")).isFile() &&
        QFileInfo(workPath + QStringLiteral("measurement/measurements.db")).isFile()) {
        SetUserDataFolder(workPath);
        return true;
    }
    const QString localUser = workPath + QStringLiteral("LocalUser");
    if (!CreateFolderIfMissing(localUser)) {
        LangMessageBoxStr(QStringLiteral("创建本地用户病人文件夹'%s'失败！"),
                          QStringLiteral("Failed to create local user's patient folder '%s'!"), localUser);
        return false;
    }
    const QString measurement = localUser + QStringLiteral("/measurement");
    if (!CreateFolderIfMissing(measurement)) {
        LangMessageBoxStr(QStringLiteral("创建用户测量文件夹'%s'失败！"),
                          QStringLiteral("Failed to create user measurement folder '%s'!"), measurement);
        return false;
    }
    SetUserDataFolder(localUser);
    return true;
}

void CPlovitanApp::SetUserDataFolder(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        LangMessageBoxStr(QStringLiteral("Zevra工作路径'%s'无效！请重新配置。"),
                          QStringLiteral("Zevra work path '%s' is invalid! Please configure it again."),
                          folder);
        return;
    }
    // The folder keeps its mode: it may hold others' files too. Taking it closes what is the
    // program's (LockDataFolder).
    m_config.PatientsDir = WithTrailingSlash(folder);
}

bool CPlovitanApp::TakeDataFolder(const QString& folder) {
    const QString previous = m_config.PatientsDir;
    SetUserDataFolder(folder);
    if (LockDataFolder())
        return true;
    m_config.PatientsDir = previous;
    return false;
}

bool CPlovitanApp::ReadUserConfig(const QString& path) {
    m_config.PatientsDir.clear();
    m_signInDataFolder.reset();
    QString dataFolder;
    const bool read = ReadConfigValues(path, m_config, dataFolder);
    m_configuredDataFolder = dataFolder;
    // A path naming a file is refused with the invalid-folder message and reads as no data folder.
    if (!read || dataFolder.isEmpty() || !QFileInfo::exists(dataFolder))
        return false;
    SetUserDataFolder(dataFolder);
    return QFileInfo(dataFolder).isDir();
}

void CPlovitanApp::ReadSignInConfig(const QString& path) {
    QString dataFolder;
    ReadConfigValues(path, m_config, dataFolder);
    m_signInDataFolder = dataFolder;
}

QString CPlovitanApp::SignInDataFolder() const {
    return m_signInDataFolder ? *m_signInDataFolder : GetUserDataFolder();
}

bool CPlovitanApp::WriteUserConfig(const QString& path) {
    const QByteArray dataFolder = StoredDataFolder().toUtf8();
    // The password only when the user asked to remember it; otherwise the line stays, empty, so
    // that unticking the box removes a password remembered before.
    const std::string password =
        m_config.remember == 1 ? EncryptConfigValue(m_config.usePwd, static_cast<int>(m_config.usePwd.size()))
                               : std::string();
    std::vector<std::string> lines;
    lines.push_back("PatientsDir:" + dataFolder.toStdString());
    lines.push_back("usrName:" + CStringToStdString(m_config.usrName));
    lines.push_back("usePwd:" + EncodeStoredPassword(password));
    if (m_config.remember == 1)
        lines.emplace_back("remember");
    // Said at once: the sign-in or exit that called would otherwise pass as if the file were saved.
    if (WriteConfigLines(path, lines))
        return true;
    LangMessageBoxStr(kConfigWriteFailed, path);
    return false;
}
