// Helpers of the zip and backup tests.
#include "ZipTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <minizip/zip.h>

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <random>

QByteArray JpegLikeBytes(int size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    const char header[] = {'\xFF', '\xD8', '\xFF', '\xE0'};
    for (int i = 0; i < 4 && i < size; ++i)
        bytes[i] = header[i];
    return bytes;
}

QMap<QString, QByteArray> Snapshot(const QString& root) {
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString relative = QDir(root).relativeFilePath(info.filePath());
        if (info.isDir())
            tree.insert(relative + QLatin1Char('/'), QByteArray());
        else
            tree.insert(relative, ReadFileBytes(info.filePath()));
    }
    return tree;
}

int RunTool(const QString& program, const QStringList& args, const QString& workDir, QString* output) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitCode();
}

QStringList ZipInfoNames(const QString& archive) {
    QString out;
    EXPECT_EQ(RunTool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive}, QString(), &out), 0)
        << out.toStdString();
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void WriteTestArchive(const QString& path, const QList<CTestEntry>& entries) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const CTestEntry& e : entries) {
        zip_fileinfo zi{};
        zi.tmz_date = {0, 0, 12, 1, 0, 2020};
        zi.external_fa = e.link ? (0120777u << 16) : (0100644u << 16);
        const int method = e.deflate && !e.link ? Z_DEFLATED : 0;
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, e.name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                          method, method ? 9 : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                          Z_DEFAULT_STRATEGY, nullptr, 0, e.madeBy, e.flags, 0),
                  ZIP_OK);
        const int chunk = 1 << 20;
        for (qsizetype at = 0; at < e.data.size(); at += chunk)
            ASSERT_EQ(
                zipWriteInFileInZip(zip, e.data.constData() + at,
                                    static_cast<unsigned>(std::min<qsizetype>(chunk, e.data.size() - at))),
                ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

CFilePermissionsBind::CFilePermissionsBind() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (syscall(SYS_capget, &header, m_saved) != 0)
        return;
    __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    m_changed = syscall(SYS_capset, &header, reduced) == 0;
}

CFilePermissionsBind::~CFilePermissionsBind() {
    if (!m_changed)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    syscall(SYS_capset, &header, m_saved);
}
