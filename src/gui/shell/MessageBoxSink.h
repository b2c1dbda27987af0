// Routes the program's messages to modal message boxes captioned "Zevra".
#pragma once

#include "core/platform/Messages.h"

class QWidget;

class CMessageBoxSink : public IMessageSink {
public:
    void Show(const QString& text) override;
    void Notify(const QString& text) override;
    bool Confirm(const QString& text) override;
    CYesNoCancel AskYesNoCancel(const QString& text) override;
};
