// Fitting a window with its frame into its screen's work area.
#include "gui/widgets/ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Margins between the frame and the client rectangle on each side; right() and bottom() carry
// QRect's same one-pixel offset on both rectangles, so the differences are exact. All zero while
// no frame is known.
QMargins FrameOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

} // namespace

QRect FitClientInArea(const QRect& client, const QMargins& frame, const QRect& area) {
    const QRect outer = client.marginsAdded(frame);
    // Cut to the area first, so the clamp bounds below never cross. Example: client (100, -20, 800
    // x 1200), frame 8, 31, 8, 8, area (0, 0, 1920 x 1040): outer (92, -51, 816 x 1239), height
    // cut to 1040, y clamped to 0, result (100, 31, 800 x 1001).
    const int width = std::min(outer.width(), area.width());
    const int height = std::min(outer.height(), area.height());
    const int x = std::clamp(outer.x(), area.left(), area.left() + area.width() - width);
    const int y = std::clamp(outer.y(), area.top(), area.top() + area.height() - height);
    return QRect(x, y, width, height).marginsRemoved(frame);
}

QMargins WindowFrameMargins(const QWidget* window) {
    if (window->isVisible()) {
        const QMargins own = FrameOf(window);
        // A visible window whose frame is still all zero falls through to the other windows.
        if (!own.isNull())
            return own;
    }
    // The owner's first: a dialog gets the frame of the windows of its kind.
    QWidgetList others = QApplication::topLevelWidgets();
    if (const QWidget* owner = window->parentWidget())
        others.prepend(owner->window());
    for (const QWidget* other : others) {
        if (other == window || !other->isVisible())
            continue;
        const QMargins frame = FrameOf(other);
        if (!frame.isNull())
            return frame;
    }
    return QMargins();
}

void FitWindowOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect fitted =
        FitClientInArea(window->geometry(), WindowFrameMargins(window), screen->availableGeometry());
    // Only a real change sets the geometry, so a window that already fits gets no move or resize.
    if (fitted != window->geometry())
        window->setGeometry(fitted);
}
