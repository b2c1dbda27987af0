// Test support shared by every test program.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> g_home;
CMessageRecorder g_recorder;

} // namespace

void CMessageRecorder::Show(const QString& text) {
    std::lock_guard lock(m_mutex);
    m_messages << text;
}

void CMessageRecorder::Notify(const QString& text) {
    std::lock_guard lock(m_mutex);
    m_messages << text;
    m_notices << text;
}

bool CMessageRecorder::Confirm(const QString& text) {
    return AskYesNoCancel(text) == CYesNoCancel::Yes;
}

CYesNoCancel CMessageRecorder::AskYesNoCancel(const QString& text) {
    std::lock_guard lock(m_mutex);
    m_questions << text;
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
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

void PrepareTestEnvironment(int, char**) {
    g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zevra-test-XXXXXX"));
    const QByteArray home = g_home->path().toUtf8();
    setenv("HOME", home.constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").constData(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    SetMessageSink(&g_recorder);
}

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

CHomeGuard::CHomeGuard(const QString& home) : m_home(qgetenv("HOME")), m_data(qgetenv("XDG_DATA_HOME")) {
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
}

CHomeGuard::~CHomeGuard() {
    qputenv("HOME", m_home);
    qputenv("XDG_DATA_HOME", m_data);
}

QByteArray OpenSslAesCbc(bool decrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& input) {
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
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}
