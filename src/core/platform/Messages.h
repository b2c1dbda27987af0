// The one place where user messages go: an OK box, a Yes/No or a Yes/No/Cancel question.
// The program routes them to message boxes on the UI thread; tests install a recorder.
#pragma once

#include <QString>

// The answer to a Yes/No/Cancel question; Escape and the box's close button give Cancel.
enum class CYesNoCancel { Yes, No, Cancel };

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual void Show(const QString& text) = 0;
    // A notice that something went well; by default shown like any other message.
    virtual void Notify(const QString& text) { Show(text); }
    virtual bool Confirm(const QString& text) = 0;
    virtual CYesNoCancel AskYesNoCancel(const QString& text) = 0;
};

// Installs the sink that receives every message; null restores the default (standard error, "No"
// and "Cancel", so that nothing is lost without a person to ask).
// The caller keeps ownership.
void SetMessageSink(IMessageSink* sink);
IMessageSink* GetMessageSink();

// Shows an OK message. From a thread other than the UI thread the message is posted to the UI
// thread and this returns at once.
void ShowMessage(const QString& text);
// The same for a notice of success (an information box rather than a warning).
void ShowNotice(const QString& text);

// Asks a Yes/No question; true on Yes. From another thread it waits for the UI thread's answer.
bool ConfirmMessage(const QString& text);

// Asks a Yes/No/Cancel question. From another thread it waits for the UI thread's answer.
CYesNoCancel AskYesNoCancelMessage(const QString& text);
