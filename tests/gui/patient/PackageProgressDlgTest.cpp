// The progress window of package exports and imports: it follows the entries, its cancel button
// stops the work, and it never comes up by itself once the work has ended.
#include "gui/patient/PackageProgressDlg.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

TEST(PackageProgressDlg, FollowsTheEntriesAndCancelStops) {
    EXPECT_FALSE(PackageProgress());
    {
        CPackageProgressDlg dlg(nullptr, true);
        const CZipHelper::Progress progress = PackageProgress();
        ASSERT_TRUE(progress);
        EXPECT_TRUE(progress(10, 20000));
        EXPECT_EQ(dlg.Dialog().maximum(), 20000);
        EXPECT_EQ(dlg.Dialog().value(), 10);
        EXPECT_TRUE(progress(3, 0)); // zipping: the total is unknown, a busy bar
        EXPECT_EQ(dlg.Dialog().maximum(), 0);
        dlg.Dialog().cancel();
        EXPECT_FALSE(progress(4, 0));
    }
    EXPECT_FALSE(PackageProgress()); // the window is gone: nothing reports to it any more
}

// A message shown after the work (the export's "Export success") runs its own event loop: the
// progress window must not come up over it then.
TEST(PackageProgressDlg, ShowsWhileWorkGoesOnAndNeverAfterItEnded) {
    auto wait = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    CPackageProgressDlg dlg(nullptr, false);
    const CZipHelper::Progress progress = PackageProgress();
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress(1, 0));
    EXPECT_FALSE(dlg.Dialog().isVisible()); // short work shows nothing
    wait(600);
    EXPECT_FALSE(dlg.Dialog().isVisible()); // no report, no window
    EXPECT_TRUE(progress(2, 0));
    EXPECT_TRUE(dlg.Dialog().isVisible()); // still at work after half a second
    EXPECT_TRUE(progress(2, 2));           // the zip's last report: done
    EXPECT_FALSE(dlg.Dialog().isVisible());
    wait(600);
    EXPECT_FALSE(dlg.Dialog().isVisible());
}
