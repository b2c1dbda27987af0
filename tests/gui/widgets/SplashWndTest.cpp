// The splash window: shown only when enabled and only once at a time, gone after its time or at
// the first key or button press, which it swallows.
#include "gui/widgets/SplashWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Picture id passed to ShowSplash wherever a splash is expected to appear.
constexpr int kSplashPicture = 349;

// Counts every key and mouse event that reaches it, so a swallowed event leaves `received`
// unchanged.
class CInput : public QWidget {
public:
    int received = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++received; }
    void keyReleaseEvent(QKeyEvent*) override { ++received; }
    void mousePressEvent(QMouseEvent*) override { ++received; }
    void mouseMoveEvent(QMouseEvent*) override { ++received; }
};

// Sets the enabled flag for one test's scope. On exit it hides any splash and disables splashes
// again. The qWait lets the hidden splash's deferred deletion run before the next test.
struct CEnabled {
    explicit CEnabled(bool on) { CSplashWnd::SetEnabled(on); }
    ~CEnabled() {
        if (CSplashWnd::Current())
            CSplashWnd::Current()->HideSplash();
        CSplashWnd::SetEnabled(false);
        QTest::qWait(1);
    }
};

TEST(SplashWnd, ShowsOnlyWhenEnabledAndOnceAtATime) {
    CInput owner;
    {
        CEnabled off(false);
        EXPECT_FALSE(CSplashWnd::ShowSplash(2000, kSplashPicture, &owner));
        EXPECT_EQ(CSplashWnd::Current(), nullptr);
    }
    CEnabled on(true);
    // An id with no picture fails without leaving a window behind.
    EXPECT_FALSE(CSplashWnd::ShowSplash(2000, 999999, &owner)) << "no such picture";
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    ASSERT_TRUE(CSplashWnd::ShowSplash(2000, kSplashPicture, &owner));
    CSplashWnd* first = CSplashWnd::Current();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->size(), QSize(686, 291));
    // A non-empty mask that excludes (0, 0) means the top-left corner is cut away.
    EXPECT_FALSE(first->mask().isEmpty()) << "rounded corners";
    EXPECT_FALSE(first->mask().contains(QPoint(0, 0)));
    // While a splash is up, a second ShowSplash fails and the first stays current.
    EXPECT_FALSE(CSplashWnd::ShowSplash(2000, kSplashPicture, &owner));
    EXPECT_EQ(CSplashWnd::Current(), first);
}

TEST(SplashWnd, FirstKeyOrButtonPressHidesItAndIsSwallowed) {
    CEnabled on(true);
    CInput input;
    // Mouse tracking lets a move with no button pressed reach the widget.
    input.setMouseTracking(true);
    input.resize(100, 100);
    input.show();
    struct Case {
        const char* what;
        QEvent::Type type;
        Qt::MouseButton button;
        int key;
        bool hides;
    };
    const Case cases[] = {
        {"mouse move", QEvent::MouseMove, Qt::NoButton, 0, false},
        {"key release", QEvent::KeyRelease, Qt::NoButton, Qt::Key_A, false},
        {"left button", QEvent::MouseButtonPress, Qt::LeftButton, 0, true},
        {"right button", QEvent::MouseButtonPress, Qt::RightButton, 0, true},
        {"middle button", QEvent::MouseButtonPress, Qt::MiddleButton, 0, true},
        {"key press", QEvent::KeyPress, Qt::NoButton, Qt::Key_Escape, true},
    };
    for (const Case& c : cases) {
        // A case that does not hide the splash leaves it up for the next case. Otherwise a new
        // splash is shown with no owner.
        ASSERT_TRUE(CSplashWnd::Current() || CSplashWnd::ShowSplash(5000, kSplashPicture, nullptr)) << c.what;
        // The QPointer turns null once the splash is deleted, which the hiding cases check after
        // qWait.
        QPointer<CSplashWnd> splash = CSplashWnd::Current();
        input.received = 0;
        if (c.key) {
            QKeyEvent event(c.type, c.key, Qt::NoModifier);
            QApplication::sendEvent(&input, &event);
        } else {
            QMouseEvent event(c.type, QPointF(5, 5), input.mapToGlobal(QPointF(5, 5)), c.button, c.button,
                              Qt::NoModifier);
            QApplication::sendEvent(&input, &event);
        }
        // Hiding events clear Current and never reach the widget. Moves and key releases pass
        // through and are counted once.
        EXPECT_EQ(CSplashWnd::Current() == nullptr, c.hides) << c.what;
        EXPECT_EQ(input.received, c.hides ? 0 : 1) << c.what;
        if (c.hides) {
            QTest::qWait(1);
            EXPECT_TRUE(splash.isNull()) << c.what << ": the splash deletes itself";
            // Gone: nothing is swallowed any more.
            QKeyEvent next(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
            QApplication::sendEvent(&input, &next);
            EXPECT_EQ(input.received, 1) << c.what;
            EXPECT_FALSE(CSplashWnd::FilterMessage(&next));
        }
    }
}

TEST(SplashWnd, GoesAfterItsTime) {
    CEnabled on(true);
    ASSERT_TRUE(CSplashWnd::ShowSplash(50, kSplashPicture, nullptr));
    QPointer<CSplashWnd> splash = CSplashWnd::Current();
    // The 50 ms lifetime should end well within the 3000 ms wait.
    EXPECT_TRUE(QTest::qWaitFor([&splash] { return splash.isNull(); }, 3000));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

} // namespace
