// Shared test support: a fresh home folder per test program and a recorder for messages.
#pragma once

#include "core/platform/Messages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

// Records every message; answers questions from one queue of answers (default: No). A Yes/No
// question takes Cancel as No.
class CMessageRecorder : public IMessageSink {
public:
    void Show(const QString& text) override;
    // Recorded among the messages, and among the notices.
    void Notify(const QString& text) override;
    bool Confirm(const QString& text) override;
    CYesNoCancel AskYesNoCancel(const QString& text) override;

    QStringList Messages() const;
    QStringList Notices() const;
    // Both kinds of question, in the order asked.
    QStringList Questions() const;
    void QueueAnswer(bool yes);
    void QueueAnswer(CYesNoCancel answer);
    void Clear();

private:
    mutable std::mutex m_mutex;
    QStringList m_messages;
    QStringList m_notices;
    QStringList m_questions;
    std::deque<CYesNoCancel> m_answers;
};

// The recorder installed for the whole test program.
CMessageRecorder& Recorder();

// A folder of its own for one test, created empty under the program's temporary home.
QString MakeTestFolder(const QString& name);

// The temporary home of this test program (HOME, XDG_DATA_HOME and XDG_CONFIG_HOME point into it).
QString TestHome();

// Sets up the environment before Qt starts. Returns false for a listing run (no folders made).
void PrepareTestEnvironment(int argc, char** argv);

// Installs the desktop opener of the tests, which launches nothing and reports success; the
// environment starts with it.
void ResetDesktopOpener();

// The bytes of a file, or "<missing>" when it cannot be read, so a missing file never equals an
// empty one.
QByteArray ReadFileBytes(const QString& path);

// Writes a whole file, making its folder first; a failure fails the current test.
void WriteFileBytes(const QString& path, const QByteArray& bytes);

// The same uncompressed BMP with its rows stored top-down, as some scanners write it: the rows in
// the other order and the height negative.
QByteArray TopDownBmp(const QByteArray& bmp);

// Points HOME, and XDG_DATA_HOME at its "data" folder, into one test's folder while it lives.
class CHomeGuard {
public:
    explicit CHomeGuard(const QString& home);
    ~CHomeGuard();

private:
    QByteArray m_home;
    QByteArray m_data;
};

// Sets the file mode creation mask of the process while it lives, so that what a test sees of
// file modes does not depend on the mask it was started with (or one an earlier start set).
class CUmaskGuard {
public:
    explicit CUmaskGuard(unsigned mask);
    ~CUmaskGuard();
    CUmaskGuard(const CUmaskGuard&) = delete;
    CUmaskGuard& operator=(const CUmaskGuard&) = delete;

private:
    unsigned m_saved;
};

// `path` and every entry below it (links not followed) that gives the group or other accounts any
// right, each as "path mode" with the mode in octal; empty when all are the user's alone.
QStringList OpenEntries(const QString& path);

// A named pipe (FIFO) made at `path` that tells whether anything opened it for reading. Such an open
// would wait for a writer for ever: the watch is that writer, and closes again at once, so the
// reader sees the end of the data and the code under test goes on to fail its test instead of
// hanging it. A failure to make the pipe fails the current test.
class CFifoWatch {
public:
    explicit CFifoWatch(const QString& path);
    ~CFifoWatch();
    CFifoWatch(const CFifoWatch&) = delete;
    CFifoWatch& operator=(const CFifoWatch&) = delete;

    bool WasOpened() const { return m_opened; }

private:
    int m_handle = -1; // the pipe itself, reached even once its name is gone
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_opened{false};
    std::thread m_writer;
};

// AES-256-CBC without padding by the openssl program: the independent judge of our cipher.
// `input` must be whole 16-byte blocks. A failure to run fails the current test.
QByteArray OpenSslAesCbc(bool decrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& input);

// A small file system that can be filled up: a tmpfs mounted in a private mount namespace held by
// a child process and reached through /proc/<child>/root, so nothing changes for anyone else.
// Needs root (CAP_SYS_ADMIN); elsewhere Folder() is empty and SkipReason() tells why.
class CFullDisk {
public:
    explicit CFullDisk(const QString& name, qint64 bytes = 1024 * 1024);
    ~CFullDisk();
    CFullDisk(const CFullDisk&) = delete;
    CFullDisk& operator=(const CFullDisk&) = delete;

    QString Folder() const { return m_folder; }
    QString SkipReason() const { return m_skip; }
    // Fills the file system with a filler file until a write fails; Release() deletes it.
    void Fill();
    void Release();

private:
    int m_child = -1;
    QString m_folder;
    QString m_skip;
};

// Skips the current test when the full file system cannot be made.
#define ZEVRA_REQUIRE_FULL_DISK(disk)                                                                        \
    if ((disk).Folder().isEmpty())                                                                           \
    GTEST_SKIP() << (disk).SkipReason().toStdString()
