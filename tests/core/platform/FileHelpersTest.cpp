/*
 * Tests the file helpers the patient code builds on: folder creation and deletion bounded by a
 * root, folder and file copies, file search, name splitting and entry kinds. Several tests put
 * pipes, symbolic links and hard links on disk. These check that copies open only regular files
 * and folders, and that deletion and permission changes affect only entries inside the tree.
 * Another test checks that a full disk leaves the old file in place. Each test works in its own
 * folder from MakeTestFolder.
 */
#include "core/platform/FileHelpers.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {} // namespace

TEST(FileHelpers, CreateFolderMakesOnlyTheLastLevel) {
    const QString root = MakeTestFolder("create");
    Recorder().Clear();
    EXPECT_TRUE(CreateFolderIfMissing(root + "/a"));
    EXPECT_TRUE(CreateFolderIfMissing(root + "/a"));
    EXPECT_TRUE(Recorder().Messages().isEmpty());
    // Parent "x" doesn't exist and only the last level is created, so this fails and records one
    // message.
    EXPECT_FALSE(CreateFolderIfMissing(root + "/x/y"));
    ASSERT_EQ(Recorder().Messages().size(), 1);
    // The message is compared exactly, including its full-width exclamation mark.
    EXPECT_EQ(Recorder().Messages()[0], "Folder '" + root + "/x/y' was created failed！");
}

TEST(FileHelpers, DeleteFolderStaysInsideItsRoot) {
    const QString root = MakeTestFolder("delete");
    const QString outside = MakeTestFolder("delete-outside");
    QDir().mkpath(root + "/p/sub");
    WriteFileBytes(root + "/p/sub/f.txt", "x");
    WriteFileBytes(outside + "/keep.txt", "x");
    QFile::link(outside, root + "/p/link"); // a link out of the tree is removed, not followed

    // Deleting the root itself is refused. So is "p/..", which names the root by another path, and
    // an empty path or empty root.
    EXPECT_FALSE(DeleteFolder(root, root));
    EXPECT_FALSE(DeleteFolder(root + "/p/..", root));
    EXPECT_FALSE(DeleteFolder("", root));
    EXPECT_FALSE(DeleteFolder(root + "/p", ""));
    // None of the refused calls removed anything.
    EXPECT_TRUE(QFileInfo::exists(root + "/p/sub/f.txt"));

    EXPECT_TRUE(DeleteFolder(root + "/p", root));
    EXPECT_FALSE(QFileInfo::exists(root + "/p"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    // A folder that doesn't exist counts as deleted.
    EXPECT_TRUE(DeleteFolder(root + "/missing", root));
}

TEST(FileHelpers, CopyFolderAndFind) {
    const QString root = MakeTestFolder("copy");
    QDir().mkpath(root + "/src/a");
    WriteFileBytes(root + "/src/a/one.jpg", "1");
    WriteFileBytes(root + "/src/two.pt", "2");
    QDir().mkpath(root + "/dst");
    WriteFileBytes(root + "/dst/two.pt", "old");
    WriteFileBytes(root + "/dst/other", "stays");

    // Copying into an existing folder replaces two.pt with the source bytes and keeps "other",
    // which only the target has.
    EXPECT_TRUE(CopyFolder(root + "/src", root + "/dst"));
    QFile f(root + "/dst/two.pt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "2");
    EXPECT_TRUE(QFileInfo::exists(root + "/dst/other"));

    QString found;
    // The search goes into subfolders and returns the full path of the first match.
    EXPECT_TRUE(FindFileInFolder(root + "/dst", "one.jpg", found));
    EXPECT_EQ(found, root + "/dst/a/one.jpg");
    EXPECT_FALSE(FindFileInFolder(root + "/dst", "nothing", found));

    EXPECT_FALSE(CopyFileChecked("", root + "/x"));
    // Copying a file onto itself reports success.
    EXPECT_TRUE(CopyFileChecked(root + "/dst/other", root + "/dst/other"));
}

// Only folders and regular files are copied: a pipe is never opened (its open would wait for a
// writer for ever), a link is never followed; a copied file behind a link still is.
TEST(FileHelpers, CopiesOpenOnlyFilesAndFolders) {
    const QString root = MakeTestFolder("copy-pipes");
    WriteFileBytes(root + "/src/a/one.jpg", "1");
    WriteFileBytes(root + "/outside/secret", "s");
    ASSERT_TRUE(QFile::link(root + "/outside/secret", root + "/src/link"));
    ASSERT_TRUE(QFile::link(root + "/outside", root + "/src/folder-link"));
    const CFifoWatch top(root + "/src/pipe");
    const CFifoWatch deeper(root + "/src/a/pipe");

    EXPECT_TRUE(CopyFolder(root + "/src", root + "/dst"));
    EXPECT_FALSE(CopyFileChecked(root + "/src/pipe", root + "/single"));
    // A single file named through a link is copied with the bytes of the file it points at.
    EXPECT_TRUE(CopyFileChecked(root + "/src/link", root + "/through-link"));
    EXPECT_FALSE(top.WasOpened());
    EXPECT_FALSE(deeper.WasOpened());
    // Only "a" arrives in the copy; the pipe and both links are left out.
    EXPECT_EQ(QDir(root + "/dst").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"a"});
    EXPECT_EQ(QDir(root + "/dst/a").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"one.jpg"});
    EXPECT_EQ(ReadFileBytes(root + "/dst/a/one.jpg"), "1");
    EXPECT_FALSE(QFileInfo::exists(root + "/single"));
    EXPECT_EQ(ReadFileBytes(root + "/through-link"), "s");

    // Links count as Other even when they point at a file or folder, because EntryKindOf doesn't
    // follow them.
    EXPECT_EQ(EntryKindOf(root + "/src/a"), FileEntryKind::Folder);
    EXPECT_EQ(EntryKindOf(root + "/src/a/one.jpg"), FileEntryKind::File);
    EXPECT_EQ(EntryKindOf(root + "/src/pipe"), FileEntryKind::Other);
    EXPECT_EQ(EntryKindOf(root + "/src/link"), FileEntryKind::Other);
    EXPECT_EQ(EntryKindOf(root + "/src/folder-link"), FileEntryKind::Other);
    EXPECT_EQ(EntryKindOf(root + "/src/missing"), FileEntryKind::Missing);
}

TEST(FileHelpers, SplitFileTitle) {
    struct Case {
        QString path, title, extension;
    };
    // Backslashes also split folders, and a dot in a folder name ("dir.v2") is not taken for an
    // extension.
    const Case cases[] = {
        {"D:\\Data\\PatientA\\Initial\\ceph.jpg", "ceph", "jpg"},
        {"/home/u/a.b.jpg", "a.b", "jpg"},
        {"plain.png", "plain", "png"},
        {"noext", "noext", ""},
        {"dir.v2/noext", "noext", ""},
    };
    for (const Case& c : cases) {
        // Preset to "junk" so the check proves the extension is cleared when the name has none.
        QString ext = "junk";
        EXPECT_EQ(SplitFileTitle(c.path, ext), c.title) << c.path.toStdString();
        EXPECT_EQ(ext, c.extension) << c.path.toStdString();
    }
}

TEST(FileHelpers, CopyIntoFolderNeverReplacesAnotherFile) {
    const QString from = MakeTestFolder("into-from");
    const QString folder = MakeTestFolder("into-folder");
    WriteFileBytes(from + "/a.pt", "new");
    WriteFileBytes(folder + "/a.pt", "old");
    QString target;
    bool copied = false;
    ASSERT_TRUE(CopyIntoFolder(from + "/a.pt", folder, target, copied));
    EXPECT_TRUE(copied);
    // The existing a.pt is kept, and the copy takes the next free name with "_1" added before the
    // extension.
    EXPECT_EQ(target, folder + "/a_1.pt");
    EXPECT_EQ(ReadFileBytes(folder + "/a.pt"), QByteArray("old"));
    EXPECT_EQ(ReadFileBytes(target), QByteArray("new"));
    // Nothing left behind but the two files.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    // A file already in the folder is used where it is.
    ASSERT_TRUE(CopyIntoFolder(folder + "/a.pt", folder, target, copied));
    // A source already inside the folder is not copied again; target is its own path.
    EXPECT_FALSE(copied);
    EXPECT_EQ(target, folder + "/a.pt");

    EXPECT_FALSE(CopyIntoFolder(from + "/missing.pt", folder, target, copied));
    // A target folder that doesn't exist, two levels below an existing one, makes the call fail.
    EXPECT_FALSE(CopyIntoFolder(from + "/a.pt", from + "/no/such", target, copied));
}

TEST(FileHelpers, DeletingAFolderLeavesTheModeOfAHardLinkedFileAlone) {
    const QString root = MakeTestFolder("delete-hard-link");
    const QString outside = MakeTestFolder("delete-hard-link-outside");
    QDir().mkpath(root + "/p");
    WriteFileBytes(outside + "/shared.jpg", "x");
    WriteFileBytes(root + "/p/own.jpg", "y");
    // The hard link shares its data and mode with the file outside the tree, so changing its mode
    // would change the outside file.
    ASSERT_EQ(::link(QFile::encodeName(outside + "/shared.jpg").constData(),
                     QFile::encodeName(root + "/p/shared.jpg").constData()),
              0);
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(outside + "/shared.jpg", readOnly);
    QFile::setPermissions(root + "/p/own.jpg", readOnly);

    EXPECT_TRUE(DeleteFolder(root + "/p", root));
    EXPECT_FALSE(QFileInfo::exists(root + "/p"));
    // The outside file must still be read-only after the folder holding its second link is
    // removed.
    EXPECT_EQ(QFile::permissions(outside + "/shared.jpg") & 0x7077, readOnly); // owner, group, other
    EXPECT_EQ(ReadFileBytes(outside + "/shared.jpg"), "x");
}

TEST(FileHelpers, AFullDiskKeepsTheOldFile) {
    CFullDisk disk("file-helpers-full-disk");
    ZEVRA_REQUIRE_FULL_DISK(disk);
    const QString source = MakeTestFolder("file-helpers-source") + "/image.jpg";
    WriteFileBytes(source, QByteArray(9000, 'n'));
    const QString target = disk.Folder() + "/image.jpg";
    // The target holds "old" before the disk is filled, so the failed copy must not have replaced
    // or truncated it.
    WriteFileBytes(target, "old");
    disk.Fill();

    EXPECT_FALSE(CopyFileChecked(source, target));
    EXPECT_EQ(ReadFileBytes(target), "old");

    // A small write stays in the buffer until commit: the last flush must be checked.
    QSaveFile file(disk.Folder() + "/config.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(QByteArray(3000, 'c')), 3000);
    EXPECT_FALSE(CommitSaveFile(file));
    // A failed commit leaves no config.ini behind.
    EXPECT_FALSE(QFileInfo::exists(disk.Folder() + "/config.ini"));

    disk.Release();
    // After the space is freed, only image.jpg is in the folder; neither failure left a temporary
    // file.
    EXPECT_EQ(QDir(disk.Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"image.jpg"});
    EXPECT_TRUE(CopyFileChecked(source, target));
    EXPECT_EQ(ReadFileBytes(target), QByteArray(9000, 'n'));
}

TEST(FileHelpers, WhatComesIntoTheDataFolderIsTheUsersAlone) {
    const QString root = MakeTestFolder("private-copies");
    const QString outside = MakeTestFolder("private-copies-outside");
    // In Qt's permission flags each hex digit is one class, in the order owner, user, group,
    // other, with 4 read, 2 write and 1 execute. So 0x6644 is rw for owner and user and read for
    // group and other.
    const auto mode = [](const QString& path) { return static_cast<int>(QFile::permissions(path) & 0x7777); };
    constexpr int kOwnFile = 0x6600;   // rw for the owner
    constexpr int kOpenFile = 0x6644;  // rw-r--r--
    constexpr int kOwnFolder = 0x7700; // rwx for the owner
    constexpr int kOpenFolder = 0x7755;
    const auto setMode = [](const QString& path, int bits) {
        ASSERT_TRUE(QFile::setPermissions(path, QFile::Permissions::fromInt(bits)));
    };

    // Pictures copied in, whatever the source allowed others.
    WriteFileBytes(outside + "/ceph.jpg", "picture");
    setMode(outside + "/ceph.jpg", kOpenFile);
    ASSERT_TRUE(CopyFileChecked(outside + "/ceph.jpg", root + "/copied.jpg"));
    // The copy is owner-only even though the source was readable by all.
    EXPECT_EQ(mode(root + "/copied.jpg"), kOwnFile);
    QString target;
    bool copied = false;
    ASSERT_TRUE(CopyIntoFolder(outside + "/ceph.jpg", root + "/Initial", target, copied));
    EXPECT_EQ(mode(target), kOwnFile);

    // A folder an earlier version left open: everything in it is closed, but nothing that lives
    // elsewhere as well (the target of a link, a file with another hard link).
    const QString data = root + "/data";
    // A data tree as an earlier version could leave it, with a symbolic link and a hard link to
    // files outside.
    WriteFileBytes(data + "/patients.db", "db");
    WriteFileBytes(data + "/Ann/Initial/ceph.jpg", "picture");
    WriteFileBytes(data + "/Ann/Initial/ceph.pt", "points");
    WriteFileBytes(outside + "/linked.jpg", "linked");
    WriteFileBytes(outside + "/hard.jpg", "hard");
    ASSERT_TRUE(QFile::link(outside + "/linked.jpg", data + "/Ann/link.jpg"));
    ASSERT_EQ(::link(QFile::encodeName(outside + "/hard.jpg").constData(),
                     QFile::encodeName(data + "/Ann/hard.jpg").constData()),
              0);
    struct Entry {
        QString path;
        int before;
        int after;
    } entries[] = {
        {data, kOpenFolder, kOwnFolder},
        {data + "/patients.db", kOpenFile, kOwnFile},
        {data + "/Ann", kOpenFolder, kOwnFolder},
        {data + "/Ann/Initial", 0x7750, kOwnFolder},
        {data + "/Ann/Initial/ceph.jpg", 0x6640, kOwnFile},
        {data + "/Ann/Initial/ceph.pt", kOwnFile, kOwnFile},
        {outside + "/linked.jpg", kOpenFile, kOpenFile},
        {outside + "/hard.jpg", kOpenFile, kOpenFile},
    };
    for (const Entry& entry : entries)
        setMode(entry.path, entry.before);
    // Every folder and file inside the tree is closed to owner only. The outside files reached
    // through the symbolic link and the hard link keep their open modes.
    MakePathPrivate(data);
    MakePathPrivate(data + "/Ann/link.jpg"); // a link named itself is not followed either
    for (const Entry& entry : entries)
        EXPECT_EQ(mode(entry.path), entry.after) << entry.path.toStdString();
    // The link is still a link after being named directly, so it was neither replaced nor
    // followed.
    EXPECT_TRUE(QFileInfo(data + "/Ann/link.jpg").isSymLink());
}
