// The real main window of the widget tests.
#include "gui/shell/ShownMainFrame.h"

#include "core/app/PlovitanApp.h"

#include <QCoreApplication>
#include <QEvent>

std::unique_ptr<CMainFrame> ShowMainFrame(int width, int height) {
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->LoadFrame())
        return nullptr;
    // Both theApp pointers name this frame, so code that reaches the window through theApp finds
    // it.
    theApp.m_pMainFrame = frame.get();
    theApp.m_pAppWindow = frame.get();
    frame->resize(width, height);
    frame->show();
    return frame;
}

void TakeDownMainFrame(std::unique_ptr<CMainFrame>& frame) {
    frame.reset();
    theApp.m_pMainFrame = nullptr;
    theApp.m_pAppWindow = nullptr;
    // Windows closed with the frame are queued for deferred deletion; delivering those events
    // deletes them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
