// The real main window that the pane, view and cloud tests stand on: loaded, shown and made the
// application's window, and taken down again with the windows closed with it.
#pragma once

#include "gui/shell/MainFrame.h"

#include <memory>

// Null when the window does not load.
std::unique_ptr<CMainFrame> ShowMainFrame(int width, int height);

// The application forgets the window, and every window closed with it is deleted.
void TakeDownMainFrame(std::unique_ptr<CMainFrame>& frame);
