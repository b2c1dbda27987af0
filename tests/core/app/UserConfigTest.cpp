/*
 * Checks the round trip of the user configuration file and the start-up steps that make folders
 * and choose the work path and data folder. WriteUserConfig stores the data folder, user name,
 * encrypted password and remember flag as "key:value" lines, and ReadUserConfig parses them back
 * into m_config, so most tests write with one CPlovitanApp and read with a fresh one. Messages for
 * the user are captured by Recorder(), which each test clears just before the call it checks.
 * CHomeGuard points the home folder at a test folder, so InitWorkPath, InitLocalUser and
 * InitFoldersAndConfig create everything below it.
 */
#include "core/app/UserConfig.h"

#include "core/app/AppStartup.h"
#include "core/app/PlovitanApp.h"
#include "core/platform/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Returns only the permission bits, e.g. 0600, or 0 when stat fails, so a missing file never
// matches an expected mode.
unsigned FileMode(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

// Builds a repeatable password of the given length from a 16-character alphabet: character i is
// alphabet[(i * 5 + length) % 16], so passwords of different lengths also differ in content;
// length 1 gives alphabet[1] alone.
QString Password(int length) {
    const QString alphabet = "Ab3$xY9z-Qk7!mP2";
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet[(i * 5 + length) % alphabet.size()];
    return text;
}

// Produces the bytes the user name is expected to have in the file, while the data folder is
// expected as UTF-8.
QByteArray Ansi(const QString& text) {
    return QByteArray::fromStdString(CStringToStdString(text));
}

} // namespace

TEST(UserConfig, WrittenFileReadsBack) {
    const QString folder = MakeTestFolder("roundtrip");
    const QString dataFolder = MakeTestFolder("roundtrip/数据 folder");
    const QString ini = folder + "/NetUser.ini";
    const QString cjk63 = QString(63, QChar(0x6D4B)); // 126 ANSI bytes: the longest that fits
    const QString cjk64 = QString(64, QChar(0x6D4B)); // 128 ANSI bytes: too long to keep
    struct Case {
        QString user, password;
        int remember;
        // Expected cipher size: the ANSI bytes padded up to whole 16-byte blocks, with a full
        // extra block when already aligned (15 -> 16, 16 -> 32), and 0 once that would pass 128
        // bytes (127 -> 128, but 128 -> 144, so 0).
        int cipherBytes;
        // What ReadUserConfig must restore: empty when the password was not remembered or was too
        // long to encrypt.
        QString readBack;
    };
    const Case cases[] = {
        {"13800000000", Password(1), 1, 16, Password(1)},
        {"13800000000", Password(15), 0, 16, ""}, // not remembered: never written
        {"13800000000", Password(16), 1, 32, Password(16)},
        {"u", Password(111), 1, 112, Password(111)},
        {"u", Password(127), 1, 128, Password(127)},
        {"u", Password(128), 1, 0, ""},
        {"", "", 0, 0, ""},
        {"张三", "密码Ab测试一二", 1, 16, "密码Ab测试一二"},
        {"张三", cjk63, 1, 128, cjk63},
        {"张三", cjk64, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("password of %1 characters").arg(c.password.size()).toStdString());
        // The second argument is the character count, yet for the CJK cases the expected cipher
        // size follows the ANSI bytes (63 characters, 126 bytes, 128 cipher bytes).
        const std::string cipher = EncryptConfigValue(c.password, c.password.size());
        EXPECT_EQ(cipher.size(), size_t(c.cipherBytes));

        CPlovitanApp writer;
        // Both the trailing slash and the non-ASCII folder name must come back unchanged.
        writer.m_config.PatientsDir = dataFolder + "/";
        writer.m_config.usrName = c.user;
        writer.m_config.usePwd = c.password;
        writer.m_config.remember = c.remember;
        // serverAddr is set but appears neither in the expected bytes nor after reading, so the
        // writer leaves it out.
        writer.m_config.serverAddr = "http://127.0.0.1";
        ASSERT_TRUE(writer.WriteUserConfig(ini));
        // Every write must leave the file readable by its owner only.
        EXPECT_EQ(FileMode(ini), 0600u);

        // A password that is not remembered is not written: its line holds an empty value and no
        // "remember" line follows.
        const std::string stored = c.remember ? cipher : std::string();
        QByteArray expected = "PatientsDir:" + (dataFolder + "/").toUtf8() + "\nusrName:" + Ansi(c.user) +
                              "\nusePwd:" + QByteArray::fromStdString(stored) + "\n";
        if (c.remember)
            expected += "remember\n";
        // A cipher holding a line feed is written in hex form instead (see the next test), so the
        // byte-exact check covers only the others.
        if (!QByteArray::fromStdString(stored).contains('\n')) {
            EXPECT_EQ(ReadFileBytes(ini), expected);
        }

        CPlovitanApp reader;
        Recorder().Clear();
        // A round trip must succeed and record no message.
        EXPECT_TRUE(reader.ReadUserConfig(ini));
        EXPECT_EQ(reader.m_config.PatientsDir, dataFolder + "/");
        EXPECT_EQ(reader.m_config.usrName, c.user);
        EXPECT_EQ(reader.m_config.usePwd, c.readBack);
        EXPECT_EQ(reader.m_config.remember, c.remember);
        // The fresh reader keeps an empty serverAddr because nothing was written for it.
        EXPECT_EQ(reader.m_config.serverAddr, "");
        EXPECT_TRUE(Recorder().Messages().isEmpty());
    }
}

// Encrypted bytes may contain '\n', which would split the usePwd line; the writer must then store
// "#" followed by the hex digits of the cipher, and the reader must decode that form.
TEST(UserConfig, PasswordWhoseCipherHoldsALineFeedReadsBack) {
    const QString folder = MakeTestFolder("linefeed");
    QString password;
    std::string cipher;
    // Tries up to 2000 passwords "pw0", "pw1"... for one whose cipher holds a line feed; 2 +
    // digits is the character count of "pw%1".
    for (int i = 0; i < 2000 && password.isEmpty(); ++i) {
        cipher = EncryptConfigValue(QString("pw%1").arg(i), 2 + QString::number(i).size());
        if (cipher.find('\n') != std::string::npos)
            password = QString("pw%1").arg(i);
    }
    ASSERT_FALSE(password.isEmpty());

    CPlovitanApp writer;
    writer.m_config.PatientsDir = folder + "/";
    writer.m_config.usePwd = password;
    writer.m_config.remember = 1;
    ASSERT_TRUE(writer.WriteUserConfig(folder + "/config.ini"));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadConfigLines(folder + "/config.ini", lines));
    // Four lines: data folder, empty user name, password and remember.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "usePwd:#" + QByteArray::fromStdString(cipher).toHex().toStdString());

    CPlovitanApp reader;
    EXPECT_TRUE(reader.ReadUserConfig(folder + "/config.ini"));
    EXPECT_EQ(reader.m_config.usePwd, password);
}

// Reading replaces every field: the app starts with old values, and each case checks that what the
// file lacks or gets wrong ends up empty or 0, which messages appear, and that the file is not
// rewritten.
TEST(UserConfig, BadFilesReadAsStoredAndStayOnDisk) {
    const QString folder = MakeTestFolder("badfiles");
    const QString dirA = MakeTestFolder("badfiles/A");
    const QString dirB = MakeTestFolder("badfiles/B");
    const QString aFile = folder + "/plain.txt";
    WriteFileBytes(aFile, "x");
    const QByteArray cipher = QByteArray::fromStdString(EncryptConfigValue("secret", 6));
    const QByteArray a = dirA.toUtf8(), b = dirB.toUtf8();
    const QString invalid = "Zevra work path '" + aFile + "' is invalid! Please configure it again.";

    struct Case {
        const char* name;
        QByteArray content;
        bool result;
        QString dataFolder, user, password, server;
        int remember;
        QStringList messages;
    };
    // In every case here the result is true exactly when the last data folder line names an
    // existing folder. With CRLF endings each value keeps its '\r', so the folder does not exist
    // and the 17-byte password value gives no password; a 15-byte or nine-block cipher also gives
    // none, while the hex text of a whole cipher gives "secret". Any line starting with "remember"
    // sets the flag, and lines with no known key are ignored.
    const Case cases[] = {
        {"carriage returns stay in the values",
         "PatientsDir:" + a + "/\r\nusrName:u1\r\nusePwd:" + cipher + "\r\nremember\r\nserverAddr:s\r\n",
         false,
         "",
         "u1\r",
         "",
         "s\r",
         1,
         {}},
        {"data folder naming a file",
         "PatientsDir:" + aFile.toUtf8() + "\nusrName:u\n",
         false,
         "",
         "u",
         "",
         "",
         0,
         {invalid}},
        {"truncated cipher value",
         "PatientsDir:" + a + "\nusePwd:" + cipher.left(15) + "\n",
         true,
         dirA + "/",
         "",
         "",
         "",
         0,
         {}},
        {"nine cipher blocks", "usePwd:" + cipher.repeated(9) + "\n", false, "", "", "", "", 0, {}},
        {"hex mark with a text that is no hex",
         "usePwd:#" + QByteArray(31, 'z') + "\n",
         false,
         "",
         "",
         "",
         "",
         0,
         {}},
        {"hex form of a whole value", "usePwd:#" + cipher.toHex() + "\n", false, "", "", "secret", "", 0, {}},
        {"later lines win",
         "PatientsDir:" + a + "\nPatientsDir:" + b + "\nusrName:x\nusrName:\n",
         true,
         dirB + "/",
         "",
         "",
         "",
         0,
         {}},
        {"last data folder missing",
         "PatientsDir:" + a + "\nPatientsDir:" + a + "/none\n",
         false,
         "",
         "",
         "",
         "",
         0,
         {}},
        {"any line beginning with remember",
         "remembered\nserverAddr:http://10.0.0.1\nnoise\n",
         false,
         "",
         "",
         "",
         "http://10.0.0.1",
         1,
         {}},
        {"last line without a line feed",
         "usrName:\xd5\xc5\xc8\xfd\nPatientsDir:" + b,
         true,
         dirB + "/",
         "张三",
         "",
         "",
         0,
         {}},
        {"empty file", "", false, "", "", "", "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ini = folder + "/NetUser.ini";
        WriteFileBytes(ini, c.content);
        CPlovitanApp app;
        // Old values that each case expects to be cleared or replaced by the read.
        app.m_config.PatientsDir = "/old/";
        app.m_config.usePwd = "old";
        app.m_config.remember = 1;
        Recorder().Clear();
        EXPECT_EQ(app.ReadUserConfig(ini), c.result);
        EXPECT_EQ(app.m_config.PatientsDir, c.dataFolder);
        EXPECT_EQ(app.m_config.usrName, c.user);
        EXPECT_EQ(app.m_config.usePwd, c.password);
        EXPECT_EQ(app.m_config.serverAddr, c.server);
        EXPECT_EQ(app.m_config.remember, c.remember);
        EXPECT_EQ(Recorder().Messages(), c.messages);
        // Reading never rewrites a bad file.
        EXPECT_EQ(ReadFileBytes(ini), c.content);
    }

    CPlovitanApp app;
    app.m_config.usrName = "old";
    app.m_config.remember = 1;
    // A missing file and a path naming a folder both fail and still reset the fields set above.
    EXPECT_FALSE(app.ReadUserConfig(folder + "/missing.ini"));
    EXPECT_FALSE(app.ReadUserConfig(folder));
    EXPECT_EQ(app.m_config.usrName, "");
    EXPECT_EQ(app.m_config.remember, 0);
}

// A failed write must leave the previous file byte for byte, with no other file beside it.
TEST(UserConfig, FailedWriteKeepsTheOldFile) {
    const QString folder = MakeTestFolder("failedwrite");
    const QString ini = folder + "/NetUser.ini";
    CPlovitanApp app;
    app.m_config.PatientsDir = folder + "/";
    app.m_config.usrName = "first";
    ASSERT_TRUE(app.WriteUserConfig(ini));
    const QByteArray old = ReadFileBytes(ini);

    // A file size limit makes the write itself fail, whatever rights the test runs with.
    app.m_config.usrName = "second, a longer name that no longer fits";
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignored, the write
    // call fails instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 16 bytes is less than the first file already took ("PatientsDir:" alone is 12 bytes before
    // the folder), so the new content cannot be written.
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = app.WriteUserConfig(ini);
    // Restored straight after the one write so later writes and tests are not limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFileBytes(ini), old);
    // No leftover file may remain beside NetUser.ini after the failure.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"NetUser.ini"});
    // A missing parent folder makes the write fail; it is not created.
    EXPECT_FALSE(app.WriteUserConfig(folder + "/missing/config.ini"));

    // A file that was readable by others is replaced by one that is not.
    QFile::setPermissions(ini, QFile::permissions(ini) | QFile::ReadOther | QFile::ReadGroup);
    EXPECT_TRUE(app.WriteUserConfig(ini));
    EXPECT_EQ(FileMode(ini), 0600u);
}

// EncryptConfigValue takes its key and IV from the profile's "UserConfig" group when set, so a
// file only reads back with the pair it was written with.
TEST(UserConfig, CipherKeyComesFromTheProfile) {
    const QString folder = MakeTestFolder("cipherkey");
    const QString ini = folder + "/NetUser.ini";
    const std::string builtIn = EncryptConfigValue("secret", 6);
    CPlovitanApp app;
    app.m_config.PatientsDir = folder + "/";
    app.m_config.usePwd = "secret";
    app.m_config.remember = 1;

    // 64 hex digits, i.e. a 32-byte key, different from the built-in one.
    const QString otherKey = QString("00112233445566778899aabbccddeeff").repeated(2);
    OpenProfile()->setValue("UserConfig/CipherKey", otherKey);
    EXPECT_NE(EncryptConfigValue("secret", 6), builtIn);
    ASSERT_TRUE(app.WriteUserConfig(ini));
    CPlovitanApp reader;
    reader.ReadUserConfig(ini);
    EXPECT_EQ(reader.m_config.usePwd, "secret");

    // Changing only the IV after the write is enough to stop the password reading back.
    OpenProfile()->setValue("UserConfig/CipherIv", "0f0e0d0c0b0a09080706050403020100");
    reader.ReadUserConfig(ini);
    EXPECT_NE(reader.m_config.usePwd, "secret");

    // Without the group the built-in pair is used again, which differs from the pair used to
    // write.
    OpenProfile()->remove("UserConfig");
    reader.ReadUserConfig(ini);
    EXPECT_NE(reader.m_config.usePwd, "secret");

    // A malformed setting leaves the built-in pair in use.
    OpenProfile()->setValue("UserConfig/CipherKey", "not a key");
    EXPECT_EQ(EncryptConfigValue("secret", 6), builtIn);
    // Removed so that later tests encrypt with the built-in pair.
    OpenProfile()->remove("UserConfig");
}

// InitWorkPath tries home + "/Zevra/"; when that fails it asks the picker for a folder, starting
// at the home, and with no picker or an empty answer it falls back to the home itself, returning
// true in every case.
TEST(StartupFolders, WorkPathFallsBackToThePickerThenToHome) {
    struct Case {
        const char* name;
        bool blocked;     // a file stands where the work path would be made
        bool hasPicker;   // a folder dialog is installed
        bool picks;       // the user picks a folder in it
        QString expected; // work path below the home, "" for the home itself
    };
    const Case cases[] = {
        {"work path created", false, true, true, "/Zevra/"},
        {"picked folder", true, true, true, "/picked/"},
        {"picker cancelled", true, true, false, "/"},
        {"no picker", true, false, false, "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = MakeTestFolder("workpath");
        CHomeGuard guard(home);
        QDir().mkpath(home + "/picked");
        if (c.blocked)
            WriteFileBytes(home + "/Zevra", "not a folder");
        CPlovitanApp app;
        QStringList asked;
        if (c.hasPicker)
            app.m_folderPicker = [&](const QString& title, const QString& start) {
                asked << title << start;
                // An empty string is how the picker reports a cancel.
                return c.picks ? home + "/picked" : QString();
            };
        Recorder().Clear();
        EXPECT_TRUE(app.InitWorkPath());
        EXPECT_EQ(app.GetWorkPath(), home + c.expected);

        QStringList messages;
        // Failing to make the work path always gives this message; the fallback message follows
        // only when no folder was picked.
        if (c.blocked)
            messages << "Folder '" + home + "/Zevra/' was created failed！";
        if (c.blocked && !c.picks)
            messages << "Create patient data failed! Will use system root folder " + home + "!";
        EXPECT_EQ(Recorder().Messages(), messages);
        if (c.blocked && c.hasPicker) {
            // The picker is asked only after the work path failed, with the home as start folder.
            EXPECT_EQ(asked, (QStringList{"Select save patient information path", home}));
        } else {
            EXPECT_TRUE(asked.isEmpty());
        }
        if (!c.blocked) {
            EXPECT_TRUE(QFileInfo(home + "/Zevra").isDir());
        }
    }
}

// InitLocalUser uses the work path itself as data folder only when both databases of an earlier
// installation exist there; otherwise it makes LocalUser/ with a measurement folder. A file
// blocking either folder fails with two messages and leaves PatientsDir empty.
TEST(StartupFolders, DataFolderChoiceInTheWorkPath) {
    struct Case {
        const char* name;
        QStringList files, folders; // made in the work path first
        bool result;
        QString dataFolder; // below the work path
        QStringList messages;
    };
    // The expected paths are built from w, so it must match the work path given to SetWorkPath
    // plus a trailing slash.
    const QString w = TestHome() + "/work/localuser/";
    const Case cases[] = {
        {"empty work path", {}, {}, true, "LocalUser/", {}},
        {"database of an earlier installation",
         {"patients.db", "measurement/measurements.db"},
         {"measurement"},
         true,
         "",
         {}},
        {"patient database alone", {"patients.db"}, {}, true, "LocalUser/", {}},
        {"measurement database alone",
         {"measurement/measurements.db"},
         {"measurement"},
         true,
         "LocalUser/",
         {}},
        {"local user folder blocked by a file",
         {"LocalUser"},
         {},
         false,
         "",
         {"Folder '" + w + "LocalUser' was created failed！",
          "Failed to create local user's patient folder '" + w + "LocalUser'!"}},
        {"measurement folder blocked by a file",
         {"LocalUser/measurement"},
         {"LocalUser"},
         false,
         "",
         {"Folder '" + w + "LocalUser/measurement' was created failed！",
          "Failed to create user measurement folder '" + w + "LocalUser/measurement'!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString work = MakeTestFolder("localuser");
        // Folders are made before files so "measurement/measurements.db" has its folder.
        for (const QString& f : c.folders)
            QDir().mkpath(work + "/" + f);
        for (const QString& f : c.files)
            WriteFileBytes(work + "/" + f, "x");
        CPlovitanApp app;
        app.SetWorkPath(work);
        Recorder().Clear();
        EXPECT_EQ(app.InitLocalUser(), c.result);
        EXPECT_EQ(app.m_config.PatientsDir, c.result ? w + c.dataFolder : QString());
        EXPECT_EQ(Recorder().Messages(), c.messages);
        if (c.result) {
            // Whichever data folder was chosen, its measurement folder must exist afterwards.
            EXPECT_TRUE(QFileInfo(app.GetMeasurementFolder()).isDir());
        }
    }
}

TEST(StartupFolders, StartUpMakesFoldersAndFindsTheDataFolder) {
    const QString home = MakeTestFolder("startup");
    CHomeGuard guard(home);
    const QString root = home + "/data/Zevra";

    // A fresh account: not even the data folder of the configuration root exists.
    CPlovitanApp fresh;
    Recorder().Clear();
    ASSERT_TRUE(fresh.InitFoldersAndConfig());
    for (const QString& f :
         {root, root + "/User", root + "/User/temp", home + "/Zevra/LocalUser/measurement"})
        EXPECT_TRUE(QFileInfo(f).isDir()) << f.toStdString();
    EXPECT_EQ(fresh.GetWorkPath(), home + "/Zevra/");
    EXPECT_EQ(fresh.GetUserDataFolder(), home + "/Zevra/LocalUser/");
    EXPECT_TRUE(Recorder().Messages().isEmpty());

    // The configuration file names a data folder: it is used and gets its measurement folder.
    const QString data = home + "/elsewhere";
    QDir().mkpath(data);
    // The file the fresh start located is the one the second start reads.
    WriteFileBytes(fresh.GetNetUserIniPath(), "PatientsDir:" + data.toUtf8() + "\nusrName:u\n");
    CPlovitanApp configured;
    ASSERT_TRUE(configured.InitFoldersAndConfig());
    EXPECT_EQ(configured.GetUserDataFolder(), data + "/");
    EXPECT_EQ(configured.m_config.usrName, "u");
    EXPECT_TRUE(QFileInfo(data + "/measurement").isDir());
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST(StartupFolders, AMissingDataFolderIsNamedAndStaysConfigured) {
    const QString home = MakeTestFolder("startup-missing-share");
    CHomeGuard guard(home);
    const QString share = home + "/share/patients";
    // The path InitFoldersAndConfig reads, in the User folder below the home's data/Zevra root.
    const QString ini = home + "/data/Zevra/User/NetUser.ini";
    WriteFileBytes(ini, "PatientsDir:" + share.toUtf8() + "\nusrName:u\n");

    // The share is not mounted: the local folder stands in, and the user is told which is missing.
    CPlovitanApp app;
    Recorder().Clear();
    ASSERT_TRUE(app.InitFoldersAndConfig());
    EXPECT_EQ(app.GetUserDataFolder(), home + "/Zevra/LocalUser/");
    EXPECT_EQ(Recorder().Messages(),
              QStringList{"Zevra work path '" + share + "' is invalid! Please configure it again."});
    // Written back at exit, the file still names the share.
    ASSERT_TRUE(app.WriteUserConfig(ini));
    EXPECT_TRUE(ReadFileBytes(ini).startsWith("PatientsDir:" + share.toUtf8() + "\n"));

    // Once mounted again it is the data folder.
    QDir().mkpath(share);
    CPlovitanApp later;
    ASSERT_TRUE(later.InitFoldersAndConfig());
    EXPECT_EQ(later.GetUserDataFolder(), share + "/");

    // A folder the user chose meanwhile is what gets written.
    QDir(share).removeRecursively();
    CPlovitanApp chosen;
    ASSERT_TRUE(chosen.InitFoldersAndConfig());
    const QString other = MakeTestFolder("startup-missing-share-other");
    // The data folder is set without a slash and written with one.
    chosen.SetUserDataFolder(other);
    ASSERT_TRUE(chosen.WriteUserConfig(ini));
    EXPECT_TRUE(ReadFileBytes(ini).startsWith("PatientsDir:" + other.toUtf8() + "/\n"));
}

// A file over kMaxConfigFileBytes is refused with one message and left untouched; a file of
// exactly that size is still read.
TEST(UserConfig, AnOversizedFileIsRefusedWithAMessage) {
    const QString folder = MakeTestFolder("config-oversized");
    const QString ini = folder + "/NetUser.ini";
    const QByteArray head = "PatientsDir:" + folder.toUtf8() + "\nusrName:u\n";
    struct Case {
        qint64 size;
        bool read;
    };
    // Sizes: the limit itself, one byte more, and 8 << 20 = 8388608 bytes.
    for (const Case& c :
         {Case{kMaxConfigFileBytes, true}, Case{kMaxConfigFileBytes + 1, false}, Case{8 << 20, false}}) {
        // Pads with 'x' so the file has exactly c.size bytes; the padding is a last line without a
        // line feed that matches no key.
        WriteFileBytes(ini, head + QByteArray(c.size - head.size(), 'x'));
        std::vector<std::string> lines;
        Recorder().Clear();
        EXPECT_EQ(ReadConfigLines(ini, lines), c.read) << c.size;
        EXPECT_EQ(Recorder().Messages(),
                  c.read ? QStringList() : QStringList{"The configuration file '" + ini + "' is too large!"})
            << c.size;
        CPlovitanApp app;
        // ReadUserConfig applies the same limit; at the limit it succeeds because the data folder
        // exists.
        EXPECT_EQ(app.ReadUserConfig(ini), c.read) << c.size;
        EXPECT_EQ(ReadFileBytes(ini).size(), c.size); // left as it was
    }
}

TEST(StartupFolders, ConfigurationFolderFailuresStopStartUp) {
    struct Case {
        const char* blocked; // below the configuration root's parent
        QStringList messages;
    };
    const QString home = TestHome() + "/work/configfolders";
    const QString root = home + "/data/Zevra";
    const Case cases[] = {
        {"Zevra", {"Folder '" + root + "' was created failed！", "Create user config folder failed!"}},
        {"Zevra/User",
         {"Folder '" + root + "/User' was created failed！", "Create user login folder failed!"}},
        {"Zevra/User/temp",
         {"Folder '" + root + "/User/temp' was created failed！",
          "Failed to create user temp folder '" + root + "/User/temp'!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        MakeTestFolder("configfolders");
        CHomeGuard guard(home);
        // A file at this path blocks one configuration folder: "Zevra" blocks the root itself,
        // deeper ones need their parent folders, which the next line makes.
        const QString blocked = home + "/data/" + c.blocked;
        QDir().mkpath(QFileInfo(blocked).path());
        WriteFileBytes(blocked, "x");
        CPlovitanApp app;
        Recorder().Clear();
        EXPECT_FALSE(app.InitFoldersAndConfig());
        EXPECT_EQ(Recorder().Messages(), c.messages);
        // The work path below the home is not created once a configuration folder fails.
        EXPECT_FALSE(QFileInfo::exists(home + "/Zevra"));
        // A whole start says the same: the instance lock, which cannot be made in a folder that
        // cannot be made, leaves the folder to these steps.
        CStartupHooks hooks;
        hooks.createMainWindow = [] { return true; };
        Recorder().Clear();
        // theApp is the global instance; ExitInstance follows so the next case starts it again.
        EXPECT_FALSE(theApp.InitInstance(hooks));
        EXPECT_EQ(Recorder().Messages(), c.messages);
        theApp.ExitInstance();
    }
}
