// What the application object needs of its main window, which lives in the window library:
// the Login button text, the sign-out request and the opening of image documents.
#pragma once

#include <QEvent>
#include <QString>

// The sign-out request sent to the main window: sign out, close everything, sign in again.
constexpr int WM_SWITCH_ACCOUNT = QEvent::User + 101;

class IAppWindow {
public:
    virtual ~IAppWindow() = default;
    virtual void SetLoginButtonText(const QString& text) = 0;
    // Sends WM_SWITCH_ACCOUNT and returns once the main window has handled it.
    virtual void SwitchAccount() = 0;
    // An empty path opens a document without an image; TRUE when a document window was opened.
    virtual bool OpenDocumentFile(const QString& path) = 0;
};
