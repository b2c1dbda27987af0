// Fitting a window, frame and all, into its screen's work area.
#include "gui/widgets/ScreenFit.h"

#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ScreenFit, TheClientMovesAndShrinksUntilItsFrameIsInsideTheArea) {
    // A screen 1000 pixels high with a panel of 40 at the top; a 30-pixel title bar.
    const QRect area(0, 40, 1280, 960);
    const QMargins frame(4, 30, 4, 4);
    struct Case {
        const char* what;
        QRect client;
        QRect fitted;
    } cases[] = {
        {"inside: unchanged", QRect(100, 200, 600, 400), QRect(100, 200, 600, 400)},
        {"the area's whole height", QRect(150, 40, 980, 960), QRect(150, 70, 980, 926)},
        {"the title bar above the area", QRect(150, 50, 600, 400), QRect(150, 70, 600, 400)},
        {"hanging below", QRect(300, 700, 600, 400), QRect(300, 596, 600, 400)},
        {"off the right edge", QRect(1000, 200, 600, 400), QRect(676, 200, 600, 400)},
        {"off the left edge", QRect(-50, 200, 600, 400), QRect(4, 200, 600, 400)},
        {"wider and higher than the area", QRect(-10, 0, 1400, 1200), QRect(4, 70, 1272, 926)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect fitted = FitClientInArea(c.client, frame, area);
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_TRUE(area.contains(fitted.marginsAdded(frame)));
    }
    // Without a frame the client itself is fitted.
    EXPECT_EQ(FitClientInArea(QRect(0, 900, 200, 200), QMargins(), area), QRect(0, 800, 200, 200));
}

TEST(ScreenFit, AWindowNotShownYetTakesTheFrameOfItsOwner) {
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const QMargins ownerFrame = WindowFrameMargins(&owner);
    EXPECT_EQ(owner.frameGeometry(), owner.geometry().marginsAdded(ownerFrame));

    QDialog dialog(&owner);
    EXPECT_EQ(WindowFrameMargins(&dialog), ownerFrame);

    // Placed below the screen's bottom, the shown window comes up until its frame is on it.
    const QRect area = owner.screen()->availableGeometry();
    dialog.setGeometry(area.left() + 10, area.bottom() - 50, 200, 150);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    FitWindowOnScreen(&dialog);
    EXPECT_TRUE(area.contains(dialog.frameGeometry()));
    EXPECT_EQ(dialog.frameGeometry().bottom(), area.bottom());
    EXPECT_EQ(dialog.size(), QSize(200, 150));
}
