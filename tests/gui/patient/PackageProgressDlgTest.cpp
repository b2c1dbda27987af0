// The progress window of package exports and imports: it follows the entries and its cancel
// button stops the work.
#include "gui/patient/PackageProgressDlg.h"

#include "support/TestSupport.h"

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
