// The splash window and the filter that hides it at the first key or button press.
#include "gui/widgets/SplashWnd.h"

#include "core/app/PlovitanApp.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimerEvent>

namespace {

// State shared by all splash calls: whether showing is allowed, and the one splash on screen, kept
// up to date by ShowSplash, HideSplash and the destructor.
bool g_enabled = false;
CSplashWnd* g_current = nullptr;

class CSplashFilter : public QObject {
public:
    using QObject::QObject;
    // The watched object is ignored, so every event the application delivers goes through
    // FilterMessage.
    bool eventFilter(QObject*, QEvent* event) override { return CSplashWnd::FilterMessage(event); }
};

} // namespace

CSplashWnd::CSplashWnd(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // The close() in HideSplash therefore deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SplashWnd"));
}

CSplashWnd::~CSplashWnd() {
    if (g_current == this)
        g_current = nullptr;
}

void CSplashWnd::SetEnabled(bool enabled) {
    g_enabled = enabled;
}

CSplashWnd* CSplashWnd::Current() {
    return g_current;
}

bool CSplashWnd::ShowSplash(int milliseconds, int bitmapId, QWidget* parent) {
    // Refused while a splash is up, so at most one exists; a zero id or a time of zero or less
    // shows nothing.
    if (!g_enabled || g_current || milliseconds <= 0 || bitmapId == 0)
        return false;
    auto* splash = new CSplashWnd(parent);
    // Set before loading, so that on failure the delete clears it again through the destructor.
    g_current = splash;
    if (!theApp.LoadResourceImage(bitmapId, QStringLiteral("PNG"), splash->m_bitmap) || !splash->OnCreate()) {
        delete splash;
        return false;
    }
    // Centred over its owner when that is on screen, else over the screen.
    const QRect area = parent && parent->isVisible() ? parent->frameGeometry()
                                                     : QGuiApplication::primaryScreen()->availableGeometry();
    QRect frame(QPoint(0, 0), splash->m_bitmap.size());
    // moveCenter keeps the size, and QRect's centre rounds down: a 400 x 300 frame centred at
    // (960, 540) gets its top-left at (761, 391).
    frame.moveCenter(area.center());
    splash->setGeometry(frame);
    splash->show();
    // repaint paints at once instead of waiting for the event loop.
    splash->repaint();
    // timerEvent kills the timer, so it fires only once.
    splash->startTimer(milliseconds);
    // A child of the splash, so it is deleted with it; installed on the application, it sees the
    // events of every object.
    splash->m_filter = new CSplashFilter(splash);
    qApp->installEventFilter(splash->m_filter);
    return true;
}

bool CSplashWnd::OnCreate() {
    setFixedSize(m_bitmap.size());
    // Rounded corners drawn with an ellipse of 50 by 50.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 25, 25);
    // The mask clips the window outside the rounded outline, so the corners show what lies
    // beneath.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    return true;
}

bool CSplashWnd::FilterMessage(QEvent* event) {
    if (!g_current)
        return false;
    // Any key press hides; of mouse presses only the left, right and middle buttons do. Every
    // other event passes on untouched.
    bool hides = event->type() == QEvent::KeyPress;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::NonClientAreaMouseButtonPress) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        hides = button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
    }
    if (hides)
        g_current->HideSplash();
    // True makes the application drop the event, so the press that hides the splash reaches no
    // other window.
    return hides;
}

void CSplashWnd::HideSplash() {
    if (m_filter) {
        // Removed first, so events during and after closing pass untouched, and a second call
        // skips this step.
        qApp->removeEventFilter(m_filter);
        m_filter = nullptr;
    }
    if (g_current == this)
        g_current = nullptr;
    // Taken before close so the owner can be repainted where the splash covered it.
    QWidget* owner = parentWidget();
    close(); // deletes the window later, once its events are done
    if (owner && owner->isVisible())
        owner->repaint();
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_bitmap);
}

void CSplashWnd::timerEvent(QTimerEvent* event) {
    killTimer(event->timerId());
    HideSplash();
}
