// Keeps a top-level window, its frame included, inside the work area of its screen, so that no
// row or button of a tall dialog lies under the screen's edge.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// The client rectangle moved, and cut where it is too big, so that with the frame around it it
// lies inside the area.
QRect FitClientInArea(const QRect& client, const QMargins& frame, const QRect& area);

// The frame the window system gives the window. Until it has told (a window not shown yet), that
// of its owner's window, or else of another shown top-level window: the frame it will get.
QMargins WindowFrameMargins(const QWidget* window);

// Moves the window, and cuts it where it must, into the work area of its screen.
void FitWindowOnScreen(QWidget* window);
