#include "core/base/ZipHelper.h"

#include "ZipTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>

#include <gtest/gtest.h>

#include <map>

namespace {

// A small data folder with what backups meet: CJK names, empty folders, a hidden file, an empty
// file, pictures (stored) and data files (deflated).
void MakeDataTree(const QString& root) {
    WriteFileBytes(root + "/patients.db", QByteArray("SQLite format 3\0", 16) + QByteArray(20000, 'r'));
    WriteFileBytes(root + "/measurement/measurements.db", QByteArray(5000, 'm'));
    WriteFileBytes(root + "/张三/治疗前1/头颅侧位片.jpg", JpegLikeBytes(300000, 1));
    WriteFileBytes(root + "/张三/治疗前1/头颅侧位片.pt", QByteArray(4096, '\x07'));
    WriteFileBytes(root + "/张三/Superimposition/叠加.png",
                   QByteArray("\x89PNG\r\n\x1a\n", 8) + JpegLikeBytes(5000, 2));
    WriteFileBytes(root + "/李 四/.hidden", "hidden");
    WriteFileBytes(root + "/李 四/empty.txt", QByteArray());
    QDir().mkpath(root + "/李 四/空文件夹");
    QDir().mkpath(root + "/ResultCompare");
}

// Name -> (general-purpose flags, compression method) of every entry, read with the zip library.
std::map<QString, std::pair<unsigned long, unsigned long>> EntryFlags(const QString& archive) {
    std::map<QString, std::pair<unsigned long, unsigned long>> result;
    unzFile unz = unzOpen64(QFile::encodeName(archive).constData());
    EXPECT_NE(unz, nullptr);
    if (!unz)
        return result;
    for (int r = unzGoToFirstFile(unz); r == UNZ_OK; r = unzGoToNextFile(unz)) {
        unz_file_info64 info{};
        char name[1024] = {};
        unzGetCurrentFileInfo64(unz, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0);
        result[QString::fromUtf8(name)] = {info.flag, info.compression_method};
    }
    unzClose(unz);
    return result;
}

QStringList FilesBelow(const QString& root) {
    QStringList files;
    for (const QString& name : Snapshot(root).keys())
        if (!name.endsWith('/'))
            files << name;
    return files;
}

} // namespace

TEST(ZipHelper, RoundTripKeepsTheTreeAndTheToolsAcceptIt) {
    const QString work = MakeTestFolder("roundtrip");
    const QString source = work + "/病人数据";
    MakeDataTree(source);
    const QString archive = work + "/out/备份.zip";

    CZipHelper zip;
    ASSERT_TRUE(zip.ZipFolder(source + "/", archive));
    EXPECT_EQ(zip.LastError(), CZipError::None);

    // Entry names: the folder's own name, "/" and the path below it; folders end in "/".
    QStringList expected;
    for (const QString& name : Snapshot(source).keys())
        expected << "病人数据/" + name;
    QStringList names = ZipInfoNames(archive);
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);

    // UTF-8 flag on every entry; pictures stored, everything else deflated.
    for (const auto& [name, flags] : EntryFlags(archive)) {
        EXPECT_TRUE(flags.first & (1u << 11)) << name.toStdString();
        const bool picture = name.endsWith(".jpg") || name.endsWith(".png");
        const bool deflated = !name.endsWith('/') && !picture;
        EXPECT_EQ(flags.second, deflated ? 8u : 0u) << name.toStdString();
    }

    QString out;
    EXPECT_EQ(RunTool("unzip", {"-t", archive}, QString(), &out), 0) << out.toStdString();
    EXPECT_EQ(RunTool("zipinfo", {archive}, QString(), &out), 0) << out.toStdString();
    ASSERT_EQ(RunTool("unzip", {"-q", archive, "-d", work + "/by-tool"}, QString(), &out), 0)
        << out.toStdString();
    EXPECT_EQ(Snapshot(work + "/by-tool/病人数据"), Snapshot(source));

    ASSERT_TRUE(zip.UnzipToFolder(archive, work + "/by-us/deeper"));
    EXPECT_EQ(Snapshot(work + "/by-us/deeper/病人数据"), Snapshot(source));
    EXPECT_EQ(Snapshot(work + "/by-us/deeper").size(), Snapshot(source).size() + 1);

    // Extracting again replaces the files in place.
    WriteFileBytes(work + "/by-us/deeper/病人数据/patients.db", "changed");
    ASSERT_TRUE(zip.UnzipToFolder(archive, work + "/by-us/deeper"));
    EXPECT_EQ(Snapshot(work + "/by-us/deeper/病人数据"), Snapshot(source));
}

TEST(ZipHelper, ExtractsArchivesOfOtherTools) {
    const QString work = MakeTestFolder("foreign");
    MakeDataTree(work + "/数据");
    QString out;
    ASSERT_EQ(RunTool("zip", {"-r", "-q", "tool.zip", "数据"}, work, &out), 0) << out.toStdString();
    CZipHelper zip;
    ASSERT_TRUE(zip.UnzipToFolder(work + "/tool.zip", work + "/a"));
    EXPECT_EQ(Snapshot(work + "/a/数据"), Snapshot(work + "/数据"));

    // Packages of the earlier program name their entries with "\" and without the UTF-8 flag.
    WriteTestArchive(work + "/package.qmv",
                     {{"temp\\", {}, false, false},
                      {"temp\\config.conf", "{\"PatientName\":\"王五\"}"},
                      {"temp\\王五\\治疗前1\\a.jpg", JpegLikeBytes(100, 3), false, false}});
    ASSERT_TRUE(zip.UnzipToFolder(work + "/package.qmv", work + "/b"));
    EXPECT_EQ(Snapshot(work + "/b"),
              (QMap<QString, QByteArray>{{"temp/", {}},
                                         {"temp/config.conf", "{\"PatientName\":\"王五\"}"},
                                         {"temp/王五/", {}},
                                         {"temp/王五/治疗前1/", {}},
                                         {"temp/王五/治疗前1/a.jpg", JpegLikeBytes(100, 3)}}));
}

TEST(ZipHelper, ABackslashIsPartOfANameInTheProgramsOwnArchives) {
    const QString work = MakeTestFolder("backslash");
    WriteFileBytes(work + "/数据/back\\slash.txt", "one");
    WriteFileBytes(work + "/数据/a\\b/c\\d.txt", "two");
    CZipHelper zip;
    ASSERT_TRUE(zip.ZipFolder(work + "/数据", work + "/ours.zip"));
    ASSERT_TRUE(zip.UnzipToFolder(work + "/ours.zip", work + "/back"));
    EXPECT_EQ(Snapshot(work + "/back/数据"), Snapshot(work + "/数据"));

    // Archives of other origins keep "\\" as a separator: without the UTF-8 flag, or made on
    // MS-DOS even with it.
    struct Case {
        const char* what;
        unsigned long flags;
        unsigned long madeBy;
        QMap<QString, QByteArray> landed;
    } cases[] = {
        {"Unix, UTF-8 flag", 1u << 11, (3u << 8) | 20u, {{"x/", {}}, {"x/a\\b.txt", "d"}}},
        {"Unix, no flag", 0, (3u << 8) | 20u, {{"x/", {}}, {"x/a/", {}}, {"x/a/b.txt", "d"}}},
        {"MS-DOS, UTF-8 flag", 1u << 11, 20u, {{"x/", {}}, {"x/a/", {}}, {"x/a/b.txt", "d"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = MakeTestFolder(QStringLiteral("backslash-case"));
        WriteTestArchive(folder + "/in.zip", {{"x/a\\b.txt", "d", false, true, c.flags, c.madeBy}});
        ASSERT_TRUE(zip.UnzipToFolder(folder + "/in.zip", folder + "/out"));
        EXPECT_EQ(Snapshot(folder + "/out"), c.landed);
    }
}

TEST(ZipHelper, RefusesEntriesThatLeaveTheTargetFolder) {
    struct Case {
        const char* label;
        CTestEntry hostile;
    };
    const QString outsideFile = MakeTestFolder("hostile-outside") + "/abs.txt";
    const Case cases[] = {
        {"parent", {"../evil.txt", "x"}},
        {"deep-parent", {"a/b/../../../evil.txt", "x"}},
        {"backslash-parent", {"a\\..\\..\\evil.txt", "x"}},
        {"absolute", {outsideFile.toUtf8(), "x"}},
        {"absolute-backslash", {"\\evil.txt", "x"}},
        {"drive", {"C:\\evil.txt", "x"}},
        {"drive-relative", {"c:evil.txt", "x"}},
        {"link", {"data/link", QFileInfo(outsideFile).path().toUtf8(), true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString work = MakeTestFolder(QString("hostile-") + c.label);
        // A harmless entry first: the check comes before anything is written.
        WriteTestArchive(work + "/a.zip", {{"data/ok.txt", "fine"}, c.hostile, {"data/link/evil.txt", "x"}});
        CZipHelper zip;
        EXPECT_FALSE(zip.UnzipToFolder(work + "/a.zip", work + "/target/inner"));
        EXPECT_EQ(zip.LastError(), CZipError::UnsafeEntry);
        EXPECT_FALSE(QFileInfo::exists(work + "/target"));
        EXPECT_EQ(FilesBelow(work), QStringList{"a.zip"});
        EXPECT_TRUE(FilesBelow(QFileInfo(outsideFile).path()).isEmpty());
    }
}

TEST(ZipHelper, RefusesZipBombsAndDamagedEntries) {
    const QString work = MakeTestFolder("bombs");

    // 100 MiB of zeros in about 100 KiB: refused before anything is written.
    WriteTestArchive(work + "/bomb.zip", {{"ok.txt", "fine"}, {"zeros.bin", QByteArray(100 << 20, '\0')}});
    CZipHelper zip;
    EXPECT_FALSE(zip.UnzipToFolder(work + "/bomb.zip", work + "/t1"));
    EXPECT_EQ(zip.LastError(), CZipError::TooLarge);
    EXPECT_FALSE(QFileInfo::exists(work + "/t1"));

    // An entry whose data holds more than it declares never lands.
    WriteTestArchive(work + "/liar.zip", {{"first.txt", "fine"}, {"liar.bin", QByteArray(1 << 20, '\0')}});
    QByteArray bytes = ReadFileBytes(work + "/liar.zip");
    for (const auto& [signature, sizeAt] :
         {std::pair{QByteArray("PK\x03\x04", 4), 22}, {QByteArray("PK\x01\x02", 4), 24}}) {
        const qsizetype header = bytes.lastIndexOf(signature);
        ASSERT_GE(header, 0);
        bytes[header + sizeAt] = 100;
        bytes[header + sizeAt + 1] = bytes[header + sizeAt + 2] = bytes[header + sizeAt + 3] = 0;
    }
    WriteFileBytes(work + "/liar.zip", bytes);
    WriteFileBytes(work + "/t2/liar.bin", "old");
    EXPECT_FALSE(zip.UnzipToFolder(work + "/liar.zip", work + "/t2"));
    EXPECT_EQ(zip.LastError(), CZipError::ArchiveRead);
    EXPECT_EQ(Snapshot(work + "/t2"),
              (QMap<QString, QByteArray>{{"first.txt", "fine"}, {"liar.bin", "old"}}));

    // Damaged data (CRC mismatch) leaves the old file in place.
    WriteTestArchive(work + "/damaged.zip",
                     {{"first.txt", "fine"}, {"second.txt", "stored new text", false, false}});
    bytes = ReadFileBytes(work + "/damaged.zip");
    bytes.replace("stored new text", "stored NEW text");
    WriteFileBytes(work + "/damaged.zip", bytes);
    WriteFileBytes(work + "/t3/second.txt", "old");
    EXPECT_FALSE(zip.UnzipToFolder(work + "/damaged.zip", work + "/t3"));
    EXPECT_EQ(zip.LastError(), CZipError::ArchiveRead);
    EXPECT_EQ(Snapshot(work + "/t3"),
              (QMap<QString, QByteArray>{{"first.txt", "fine"}, {"second.txt", "old"}}));
    // Without an old file the damaged one does not stay half written either.
    EXPECT_FALSE(zip.UnzipToFolder(work + "/damaged.zip", work + "/t3new"));
    EXPECT_EQ(Snapshot(work + "/t3new"), (QMap<QString, QByteArray>{{"first.txt", "fine"}}));

    WriteFileBytes(work + "/not-a-zip.zip", "plain text");
    EXPECT_FALSE(zip.UnzipToFolder(work + "/not-a-zip.zip", work + "/t4"));
    EXPECT_EQ(zip.LastError(), CZipError::ArchiveRead);
    EXPECT_FALSE(QFileInfo::exists(work + "/t4"));
}

TEST(ZipHelper, RefusesControlCharactersAndRepeatedNames) {
    struct Case {
        const char* label;
        QList<CTestEntry> entries;
    };
    const Case cases[] = {
        {"newline", {{"data/ok.txt", "fine"}, {"data/a\nb.txt", "x"}}},
        {"tab", {{"data/ok.txt", "fine"}, {"data/a\tb.txt", "x"}}},
        {"escape", {{"data/ok.txt", "fine"}, {"data/\x1b[31mred.txt", "x"}}},
        {"delete", {{"data/ok.txt", "fine"}, {"data/a\x7f.txt", "x"}}},
        {"C1 control in UTF-8", {{"data/ok.txt", "fine"}, {"data/a\xc2\x85.txt", "x"}}},
        {"same name twice", {{"data/a.txt", "first"}, {"data/a.txt", "second"}}},
        {"same path with backslashes", {{"data/a.txt", "first"}, {"data\\a.txt", "second"}}},
        {"same path with a dot", {{"data/a.txt", "first"}, {"data/./a.txt", "second"}}},
        {"same folder twice", {{"data/", {}, false, false}, {"data/", {}, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString work = MakeTestFolder(QString("names-") + c.label);
        WriteTestArchive(work + "/a.zip", c.entries);
        CZipHelper zip;
        EXPECT_FALSE(zip.UnzipToFolder(work + "/a.zip", work + "/target"));
        EXPECT_EQ(zip.LastError(), CZipError::UnsafeEntry);
        EXPECT_FALSE(QFileInfo::exists(work + "/target"));
    }
}

// Every cut of an archive is refused, also where the zip library alone would find a directory:
// the last entry is an archive itself, so a backup cut right before its directory ends in a
// complete end record of another archive.
TEST(ZipHelper, RefusesTruncatedAndPatchedArchives) {
    const QString work = MakeTestFolder("cut");
    WriteFileBytes(work + "/data/a.txt", QByteArray(3000, 'a'));
    WriteFileBytes(work + "/inner/data/a.txt", "from the inner archive");
    CZipHelper zip;
    ASSERT_TRUE(zip.ZipFolder(work + "/inner/data", work + "/data/z/inner.zip"));
    ASSERT_TRUE(zip.ZipFolder(work + "/data", work + "/whole.zip"));
    ASSERT_EQ(ZipInfoNames(work + "/whole.zip").last(), "data/z/inner.zip");
    const QByteArray whole = ReadFileBytes(work + "/whole.zip");
    const qsizetype end = whole.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_EQ(end, whole.size() - 22);
    qsizetype directory = 0;
    for (int i = 3; i >= 0; --i)
        directory = directory << 8 | static_cast<unsigned char>(whole[end + 16 + i]);
    ASSERT_GT(directory, 0);
    const qsizetype innerEnd = whole.lastIndexOf(QByteArray("PK\x05\x06", 4), end - 1);
    ASSERT_EQ(innerEnd + 22, directory); // the inner archive's end record closes the entry data

    struct Case {
        QString label;
        QByteArray bytes;
    };
    QList<Case> cases;
    for (const qsizetype keep :
         {end + 21, end + 1, end, end - 1, (directory + end) / 2, directory + 1, directory, directory - 1,
          directory - 30, innerEnd + 10, whole.size() / 2, qsizetype(40)})
        cases.append({QString("cut to %1 of %2 bytes").arg(keep).arg(whole.size()), whole.left(keep)});
    QByteArray renamed = whole;
    const qsizetype localName = renamed.indexOf("data/a.txt");
    ASSERT_LT(localName, directory);
    renamed[localName + 5] = 'b'; // the local header now names data/b.txt
    cases.append({"local name differs", renamed});
    QByteArray resized = whole;
    resized[whole.indexOf(QByteArray("PK\x03\x04", 4)) + 22] ^= 1; // the local uncompressed size
    cases.append({"local size differs", resized});
    cases.append({"bytes before the archive", QByteArray("junk") + whole});
    cases.append({"bytes after the archive", whole + QByteArray("junk")});
    QByteArray counted = whole;
    counted[end + 8] = counted[end + 10] = static_cast<char>(counted[end + 10] - 1); // one entry fewer
    cases.append({"entry count too low", counted});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        QDir(work + "/target").removeRecursively();
        WriteFileBytes(work + "/damaged.zip", c.bytes);
        EXPECT_FALSE(zip.UnzipToFolder(work + "/damaged.zip", work + "/target"));
        EXPECT_EQ(zip.LastError(), CZipError::ArchiveRead);
        EXPECT_FALSE(QFileInfo::exists(work + "/target"));
    }
    ASSERT_TRUE(zip.UnzipToFolder(work + "/whole.zip", work + "/target"));
    EXPECT_EQ(Snapshot(work + "/target/data"), Snapshot(work + "/data"));
}

TEST(ZipHelper, NamesNoFolderCanHoldAreRefusedBeforeWritingAndTheLongestLandsWhole) {
    const QString work = MakeTestFolder("shapes");
    const QByteArray longest(255, 'n'); // the longest a file name may be, with no room for a suffix
    struct Case {
        const char* label;
        QList<CTestEntry> entries;
        bool extracts;
    };
    const Case cases[] = {
        {"file, then folder", {{"a.txt", "a"}, {"x", "x"}, {"x/y.txt", "y"}}, false},
        {"folder, then file", {{"a.txt", "a"}, {"x/y.txt", "y"}, {"x", "x"}}, false},
        {"folder entry, then file", {{"a.txt", "a"}, {"x/", ""}, {"x", "x"}}, false},
        {"file name too long", {{"a.txt", "a"}, {QByteArray(256, 'n'), "x"}}, false},
        {"folder name too long", {{"a.txt", "a"}, {QByteArray(300, 'n') + "/y.txt", "y"}}, false},
        {"longest name", {{"a.txt", "a"}, {"x/" + longest, "long"}}, true},
    };
    for (const Case& c : cases) {
        const QString archive = work + "/" + c.label + ".zip";
        const QString target = work + "/" + c.label;
        WriteTestArchive(archive, c.entries);
        CZipHelper zip;
        EXPECT_EQ(zip.UnzipToFolder(archive, target), c.extracts) << c.label;
        if (c.extracts) {
            EXPECT_EQ(Snapshot(target), (QMap<QString, QByteArray>{
                                            {"a.txt", "a"}, {"x/", ""}, {"x/" + QString(longest), "long"}}))
                << c.label;
        } else {
            EXPECT_EQ(zip.LastError(), CZipError::ArchiveRead) << c.label;
            EXPECT_FALSE(QFileInfo::exists(target)) << c.label;
        }
    }
}

TEST(ZipHelper, ZipFolderFailuresKeepTheEarlierArchive) {
    const QString work = MakeTestFolder("zip-fail");
    MakeDataTree(work + "/data");
    const QString archive = work + "/backup.zip";
    WriteFileBytes(archive, "earlier archive");

    struct Case {
        const char* label;
        QString folder, archive;
        CZipError error;
    };
    const Case cases[] = {
        {"no folder", "", archive, CZipError::BadArgument},
        {"no archive", work + "/data", "", CZipError::BadArgument},
        {"missing folder", work + "/missing", archive, CZipError::BadArgument},
        {"root folder", "/", archive, CZipError::BadArgument},
        {"archive is a folder", work + "/data", work + "/data/张三", CZipError::ArchiveWrite},
    };
    for (const Case& c : cases) {
        CZipHelper zip;
        EXPECT_FALSE(zip.ZipFolder(c.folder, c.archive)) << c.label;
        EXPECT_EQ(zip.LastError(), c.error) << c.label;
    }

    const QString locked = work + "/data/张三/治疗前1/头颅侧位片.pt";
    QFile::setPermissions(locked, QFileDevice::Permissions());
    {
        CFilePermissionsBind bind;
        CZipHelper zip;
        EXPECT_FALSE(zip.ZipFolder(work + "/data", archive));
        EXPECT_EQ(zip.LastError(), CZipError::SourceUnreadable);
        EXPECT_EQ(zip.FailedName(), locked);
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadFileBytes(archive), "earlier archive");
    QStringList top = QDir(work).entryList(QDir::Files);
    EXPECT_EQ(top, QStringList{"backup.zip"}); // no temporary archive left behind
}

TEST(ZipHelper, EdgeTrees) {
    const QString work = MakeTestFolder("edges");
    CZipHelper zip;

    // An empty folder gives an archive without entries.
    QDir().mkpath(work + "/empty");
    ASSERT_TRUE(zip.ZipFolder(work + "/empty", work + "/new/level/empty.zip"));
    EXPECT_EQ(ReadFileBytes(work + "/new/level/empty.zip"),
              QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    EXPECT_TRUE(zip.UnzipToFolder(work + "/new/level/empty.zip", work + "/x"));
    EXPECT_TRUE(QFileInfo(work + "/x").isDir());

    // An archive written inside the folder it zips holds neither itself nor an older copy; links
    // are left out rather than followed out of the tree.
    WriteFileBytes(work + "/self/a.txt", "a");
    WriteFileBytes(work + "/self/self.zip", "older copy");
    QFile::link(work + "/empty", work + "/self/link");
    ASSERT_TRUE(zip.ZipFolder(work + "/self", work + "/self/self.zip"));
    EXPECT_EQ(ZipInfoNames(work + "/self/self.zip"), QStringList{"self/a.txt"});
}

TEST(ZipHelper, NeverFollowsALinkAlreadyInTheTarget) {
    const QString outside = MakeTestFolder("planted-outside");
    WriteFileBytes(outside + "/victim.txt", "untouched");
    struct Case {
        const char* label;
        QByteArray linkName; // below the target, pointing outside
        QString linkTarget;
        QByteArray entry;
    };
    const Case cases[] = {
        {"folder link", "sub", outside, "sub/victim.txt"},
        {"deeper folder link", "a/sub", outside, "a/sub/new.txt"},
        {"file link", "victim.txt", outside + "/victim.txt", "victim.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString work = MakeTestFolder(QString("planted-") + c.label);
        const QString target = work + "/target";
        const QString link = target + "/" + QString::fromUtf8(c.linkName);
        QDir().mkpath(QFileInfo(link).path());
        ASSERT_TRUE(QFile::link(c.linkTarget, link));
        WriteTestArchive(work + "/a.zip", {{c.entry, "overwritten"}});
        CZipHelper zip;
        EXPECT_FALSE(zip.UnzipToFolder(work + "/a.zip", target));
        EXPECT_EQ(zip.LastError(), CZipError::UnsafeEntry);
        EXPECT_EQ(ReadFileBytes(outside + "/victim.txt"), "untouched");
        EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{"victim.txt"});
    }
}

TEST(ZipHelper, AFullDiskFailsTheArchiveAndTheExtraction) {
    CFullDisk disk("zip-full-disk");
    ZEVRA_REQUIRE_FULL_DISK(disk);
    const QString work = MakeTestFolder("zip-full-disk-source");
    WriteFileBytes(work + "/data/small.txt", QByteArray(5000, 's'));
    const QString archive = work + "/a.zip";
    CZipHelper zip;
    ASSERT_TRUE(zip.ZipFolder(work + "/data", archive));

    WriteFileBytes(disk.Folder() + "/out/data/small.txt", "old");
    WriteFileBytes(disk.Folder() + "/b.zip", "earlier archive");
    disk.Fill();
    EXPECT_FALSE(zip.UnzipToFolder(archive, disk.Folder() + "/out"));
    EXPECT_EQ(zip.LastError(), CZipError::TargetWrite);
    EXPECT_EQ(ReadFileBytes(disk.Folder() + "/out/data/small.txt"), "old");
    EXPECT_FALSE(zip.ZipFolder(work + "/data", disk.Folder() + "/b.zip"));
    EXPECT_EQ(zip.LastError(), CZipError::ArchiveWrite);
    EXPECT_EQ(ReadFileBytes(disk.Folder() + "/b.zip"), "earlier archive");
    disk.Release();
    EXPECT_EQ(QDir(disk.Folder()).entryList(QDir::Files), QStringList{"b.zip"});
    EXPECT_EQ(QDir(disk.Folder() + "/out/data").entryList(QDir::Files | QDir::Hidden),
              QStringList{"small.txt"});
}
