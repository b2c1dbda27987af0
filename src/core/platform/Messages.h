// The one place where user messages go: an OK box or a Yes/No question.
// The program routes them to message boxes on the UI thread; tests install a recorder.
#pragma once

#include <QString>

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual void Show(const QString& text) = 0;
    virtual bool Confirm(const QString& text) = 0;
};

// Installs the sink that receives every message; null restores the default (standard error, "No").
// The caller keeps ownership.
void SetMessageSink(IMessageSink* sink);
IMessageSink* GetMessageSink();

// Shows an OK message. From a thread other than the UI thread the message is posted to the UI
// thread and this returns at once.
void ShowMessage(const QString& text);

// Asks a Yes/No question; true on Yes. From another thread it waits for the UI thread's answer.
bool ConfirmMessage(const QString& text);
