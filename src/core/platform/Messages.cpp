// Message routing: the installed sink, reached on the thread that owns the application object.
#include "core/platform/Messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

// Stands in when no sink is installed: each message goes to standard error, a confirmation answers
// no and a three-way question answers Cancel, so nothing is ever agreed to unasked.
class CStderrSink : public IMessageSink {
public:
    void Show(const QString& text) override { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
    bool Confirm(const QString& text) override {
        Show(text);
        return false;
    }
    CYesNoCancel AskYesNoCancel(const QString& text) override {
        Show(text);
        return CYesNoCancel::Cancel;
    }
};

CStderrSink g_stderrSink;
// Atomic, so one thread may install a sink while another reads it; null means the standard-error
// sink.
std::atomic<IMessageSink*> g_sink{nullptr};

IMessageSink* CurrentSink() {
    IMessageSink* sink = g_sink.load();
    return sink ? sink : &g_stderrSink;
}

// With no application object yet, or on the thread that owns it, the sink is called directly.
bool OnForeignThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() != app->thread();
}

} // namespace

void SetMessageSink(IMessageSink* sink) {
    g_sink.store(sink);
}

IMessageSink* GetMessageSink() {
    return CurrentSink();
}

void ShowMessage(const QString& text) {
    // Queued: this returns before the message is shown, so the text is captured by copy to outlive
    // the call.
    if (OnForeignThread()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text] { CurrentSink()->Show(text); }, Qt::QueuedConnection);
        return;
    }
    CurrentSink()->Show(text);
}

void ShowNotice(const QString& text) {
    if (OnForeignThread()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text] { CurrentSink()->Notify(text); }, Qt::QueuedConnection);
        return;
    }
    CurrentSink()->Notify(text);
}

bool ConfirmMessage(const QString& text) {
    // Blocks until the owning thread has run the sink, which is why the answer may be captured by
    // reference; that thread must be processing events.
    if (OnForeignThread()) {
        bool answer = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { answer = CurrentSink()->Confirm(text); },
            Qt::BlockingQueuedConnection);
        return answer;
    }
    return CurrentSink()->Confirm(text);
}

CYesNoCancel AskYesNoCancelMessage(const QString& text) {
    if (OnForeignThread()) {
        CYesNoCancel answer = CYesNoCancel::Cancel;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { answer = CurrentSink()->AskYesNoCancel(text); },
            Qt::BlockingQueuedConnection);
        return answer;
    }
    return CurrentSink()->AskYesNoCancel(text);
}
