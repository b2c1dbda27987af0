// Helpers of the zip and backup tests: small trees on disk, their snapshots, archives written
// entry by entry, the command-line tools that judge our archives, and unreadable files for root.
#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <linux/capability.h>

// Bytes that start like a JPEG (stored, not deflated, by the zip helper) and never repeat.
QByteArray JpegLikeBytes(int size, unsigned seed);

// Every file and folder below `root`: relative path ("/" for folders at the end) to content.
QMap<QString, QByteArray> Snapshot(const QString& root);

// Runs a tool in `workDir` under a UTF-8 locale; returns its exit code (-1 when it did not run).
int RunTool(const QString& program, const QStringList& args, const QString& workDir = QString(),
            QString* output = nullptr);

// The entry names of an archive, as `zipinfo -1` lists them.
QStringList ZipInfoNames(const QString& archive);

// One entry of an archive built by the tests themselves.
struct CTestEntry {
    QByteArray name; // raw bytes, written as they are
    QByteArray data;
    bool link = false; // a Unix symbolic link whose target is `data`
    bool deflate = true;
    unsigned long flags = 0;                // general purpose bits (1 << 11: UTF-8 name)
    unsigned long madeBy = (3u << 8) | 20u; // host in the high byte: 0 MS-DOS, 3 Unix
};
void WriteTestArchive(const QString& path, const QList<CTestEntry>& entries);

// While alive, file permissions bind this thread even when it runs as root, so a file with mode
// 0 cannot be opened.
class CFilePermissionsBind {
public:
    CFilePermissionsBind();
    ~CFilePermissionsBind();

private:
    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
};
