// Test support shared by every test program.
#include "support/TestSupport.h"

#include "core/platform/DesktopOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The temporary home lives for the whole process; QTemporaryDir deletes it when destroyed at exit.
std::unique_ptr<QTemporaryDir> g_home;
// Installed as the message sink by PrepareTestEnvironment, so every message the code under test
// shows lands here.
CMessageRecorder g_recorder;

} // namespace

void CMessageRecorder::Show(const QString& text) {
    std::lock_guard lock(m_mutex);
    m_messages << text;
}

void CMessageRecorder::Notify(const QString& text) {
    std::lock_guard lock(m_mutex);
    m_messages << text;
    // A notice goes into both lists, so Messages holds everything shown, notices included.
    m_notices << text;
}

bool CMessageRecorder::Confirm(const QString& text) {
    // Confirm shares the answer queue, so an unqueued confirmation counts as No.
    return AskYesNoCancel(text) == CYesNoCancel::Yes;
}

CYesNoCancel CMessageRecorder::AskYesNoCancel(const QString& text) {
    std::lock_guard lock(m_mutex);
    m_questions << text;
    // Answers are used first in, first out: after QueueAnswer(true), two questions get Yes, then
    // No.
    if (m_answers.empty())
        return CYesNoCancel::No;
    const CYesNoCancel answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QStringList CMessageRecorder::Messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
}

QStringList CMessageRecorder::Notices() const {
    std::lock_guard lock(m_mutex);
    return m_notices;
}

QStringList CMessageRecorder::Questions() const {
    std::lock_guard lock(m_mutex);
    return m_questions;
}

void CMessageRecorder::QueueAnswer(bool yes) {
    QueueAnswer(yes ? CYesNoCancel::Yes : CYesNoCancel::No);
}

void CMessageRecorder::QueueAnswer(CYesNoCancel answer) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

void CMessageRecorder::Clear() {
    std::lock_guard lock(m_mutex);
    m_messages.clear();
    m_notices.clear();
    m_questions.clear();
    // Queued answers are dropped too, so a later question answers No again.
    m_answers.clear();
}

CMessageRecorder& Recorder() {
    return g_recorder;
}

QString TestHome() {
    return g_home ? g_home->path() : QString();
}

QString MakeTestFolder(const QString& name) {
    QString path = TestHome() + QStringLiteral("/work/") + name;
    // Any folder left by an earlier test is removed first, so each test starts with an empty one
    // below <home>/work.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

void PrepareTestEnvironment(int, char**) {
    g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zevra-test-XXXXXX"));
    const QByteArray home = g_home->path().toUtf8();
    // HOME and the XDG folders all point inside the temporary home, so the code under test writes
    // nothing to the real user's folders.
    setenv("HOME", home.constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").constData(), 1);
    // A platform already chosen in the environment is kept; otherwise offscreen is used. This only
    // takes effect before the application object exists.
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    SetMessageSink(&g_recorder);
    ResetDesktopOpener();
}

void ResetDesktopOpener() {
    // The replaced opener opens nothing and always reports success.
    SetDesktopOpener([](const QString&) { return true; });
}

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    // A missing file reads as "<missing>" so it never compares equal to an expected empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failing ASSERT returns from this helper only, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

QByteArray TopDownBmp(const QByteArray& bmp) {
    EXPECT_GE(bmp.size(), 54);
    if (bmp.size() < 54)
        return bmp;
    // BMP header fields: the pixel offset is at byte 10, the width at 18, the height at 22 and the
    // bits per pixel at 28.
    const qint64 pixelsAt = qFromLittleEndian<quint32>(bmp.constData() + 10);
    const qint64 width = qFromLittleEndian<qint32>(bmp.constData() + 18);
    const qint32 height = qFromLittleEndian<qint32>(bmp.constData() + 22);
    // Rows are padded to 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes.
    const qint64 rowBytes = (width * qFromLittleEndian<quint16>(bmp.constData() + 28) + 31) / 32 * 4;
    EXPECT_GT(height, 0);
    EXPECT_EQ(bmp.size(), pixelsAt + rowBytes * height);
    QByteArray flipped = bmp.left(pixelsAt);
    for (qint64 y = height - 1; y >= 0; --y)
        flipped += bmp.mid(pixelsAt + y * rowBytes, rowBytes);
    // The rows are copied bottom to top, and the negative height marks the image as stored
    // top-down.
    qToLittleEndian<qint32>(-height, flipped.data() + 22);
    return flipped;
}

// HOME and XDG_DATA_HOME are saved, pointed at the given home, and restored by the destructor; the
// other XDG variables are left as they are.
CHomeGuard::CHomeGuard(const QString& home) : m_home(qgetenv("HOME")), m_data(qgetenv("XDG_DATA_HOME")) {
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
}

CHomeGuard::~CHomeGuard() {
    qputenv("HOME", m_home);
    qputenv("XDG_DATA_HOME", m_data);
}

// umask returns the previous mask, which the destructor puts back.
CUmaskGuard::CUmaskGuard(unsigned mask) : m_saved(::umask(static_cast<mode_t>(mask))) {}

CUmaskGuard::~CUmaskGuard() {
    ::umask(static_cast<mode_t>(m_saved));
}

CFifoWatch::CFifoWatch(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    EXPECT_EQ(::mkfifo(native.constData(), 0600), 0) << native.constData();
    // The O_PATH handle is used only to reach the FIFO again through /proc/self/fd; it can't read
    // or write.
    m_handle = ::open(native.constData(), O_PATH | O_CLOEXEC);
    EXPECT_GE(m_handle, 0) << native.constData();
    if (m_handle < 0)
        return;
    const QByteArray pipe = "/proc/self/fd/" + QByteArray::number(m_handle);
    m_writer = std::thread([this, pipe] {
        while (!m_stopping) {
            // Waits until someone opens the pipe for reading.
            const int fd = ::open(pipe.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            // The stopping check keeps the destructor's own reader from counting as an opening.
            if (!m_stopping)
                m_opened = true;
            ::close(fd); // the reader sees the end of the data
        }
    });
}

CFifoWatch::~CFifoWatch() {
    if (m_handle < 0)
        return;
    m_stopping = true;
    // The watch's own reader lets its waiting open return.
    const QByteArray pipe = "/proc/self/fd/" + QByteArray::number(m_handle);
    // Opening a non-blocking reader releases the writer thread's blocked open. It must come after
    // m_stopping is set so that the loop exits.
    const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_writer.join();
    if (reader >= 0)
        ::close(reader);
    ::close(m_handle);
}

// Lists each entry with any group or other permission bit as "path mode" in octal (a 0644 file
// gives "path 644"), recursing into folders. Symbolic links and paths that don't exist are
// skipped.
QStringList OpenEntries(const QString& path) {
    QStringList open;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return open;
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        open << path + QStringLiteral(" %1").arg(st.st_mode & 07777, 0, 8);
    if (S_ISDIR(st.st_mode)) {
        for (const QString& name :
             QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            open << OpenEntries(path + QLatin1Char('/') + name);
    }
    return open;
}

QByteArray OpenSslAesCbc(bool decrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& input) {
    // With -nopad the input must be whole 16-byte blocks; the key and vector are passed as hex.
    QStringList args{
        QStringLiteral("enc"),          QStringLiteral("-aes-256-cbc"),   QStringLiteral("-nopad"),
        QStringLiteral("-K"),           QString::fromLatin1(key.toHex()), QStringLiteral("-iv"),
        QString::fromLatin1(iv.toHex())};
    if (decrypt)
        args << QStringLiteral("-d");
    QProcess process;
    process.start(QStringLiteral("openssl"), args);
    EXPECT_TRUE(process.waitForStarted()) << "openssl is not available";
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    // Failures are reported through EXPECT, and whatever openssl wrote is returned anyway.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

CFullDisk::CFullDisk(const QString& name, qint64 bytes) {
    // Without root no tmpfs can be mounted, so m_skip is set and nothing else happens.
    if (::geteuid() != 0) {
        m_skip = QStringLiteral("a full file system needs root to mount a tmpfs; not run");
        return;
    }
    const QString mountPoint = MakeTestFolder(name);
    const QByteArray target = QFile::encodeName(mountPoint);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    int ready[2];
    if (::pipe(ready) != 0) {
        m_skip = QStringLiteral("pipe failed");
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls from here on: the parent may have threads.
        ::close(ready[0]);
        char status = 'n';
        // The child gets a private mount namespace and mounts a tmpfs of the given size over the
        // test folder, so the mount is seen only inside it.
        if (::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) == 0)
            status = 'y';
        (void)!::write(ready[1], &status, 1);
        // On success the child waits forever to keep its namespace, and with it the tmpfs, alive.
        if (status == 'y')
            for (;;)
                ::pause();
        ::_exit(1);
    }
    ::close(ready[1]);
    char status = 'n';
    // The read fails if the child died before writing, which counts as a failed mount.
    if (child < 0 || ::read(ready[0], &status, 1) != 1 || status != 'y') {
        m_skip = QStringLiteral("a tmpfs could not be mounted in a private mount namespace; not run");
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    } else {
        m_child = child;
        // The parent reaches the mounted folder through the child's root in /proc.
        m_folder = QStringLiteral("/proc/%1/root%2").arg(child).arg(mountPoint);
    }
    ::close(ready[0]);
}

CFullDisk::~CFullDisk() {
    // Killing the child ends its namespace, which takes the tmpfs and its contents with it.
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
}

void CFullDisk::Fill() {
    QFile filler(m_folder + QStringLiteral("/.filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    // tmpfs hands out whole pages: once a page-sized write falls short nothing more fits.
    while (filler.write(block) == block.size()) {
    }
}

void CFullDisk::Release() {
    // Removing the filler frees the space taken by Fill.
    QFile::remove(m_folder + QStringLiteral("/.filler"));
}
