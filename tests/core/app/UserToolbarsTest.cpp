// The user's toolbars: indexes, names, the commands a toolbar may carry, and their place in the
// profile.
#include "core/app/UserToolbars.h"

#include "core/app/RibbonDefinition.h"
#include "core/base/CommandIds.h"
#include "support/TestSupport.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A profile file of its own for one test.
QString ProfilePath(const QString& name) {
    return MakeTestFolder(name) + QStringLiteral("/profile.ini");
}

// Collects indexes in the order Toolbars() returns them, so checks cover both which toolbars exist
// and their order.
std::vector<int> Indexes(const CUserToolbars& toolbars) {
    std::vector<int> indexes;
    for (const CUserToolbar& toolbar : toolbars.Toolbars())
        indexes.push_back(toolbar.index);
    return indexes;
}

// Create fills the lowest free index and returns it, or -1 once all kMaxToolbars (10 here) exist;
// removing an absent index returns false. Names are trimmed, and a blank name becomes "Toolbar "
// followed by index + 1, so index 7 gets "Toolbar 8".
TEST(UserToolbars, TenAtMostEachAtTheLowestFreeIndex) {
    CUserToolbars toolbars;
    for (int i = 0; i < CUserToolbars::kMaxToolbars; ++i)
        EXPECT_EQ(toolbars.Create(QStringLiteral("T%1").arg(i)), i);
    EXPECT_EQ(toolbars.FreeIndex(), -1);
    EXPECT_EQ(toolbars.Create(QStringLiteral("eleventh")), -1);
    EXPECT_EQ(toolbars.Toolbars().size(), 10u);

    EXPECT_TRUE(toolbars.Remove(7));
    EXPECT_TRUE(toolbars.Remove(3));
    EXPECT_FALSE(toolbars.Remove(3));
    EXPECT_EQ(toolbars.FreeIndex(), 3);
    EXPECT_EQ(toolbars.Create(QStringLiteral("  Again  ")), 3);
    EXPECT_EQ(toolbars.Find(3)->name, "Again");
    EXPECT_EQ(toolbars.Create(QStringLiteral("   ")), 7);
    EXPECT_EQ(toolbars.Find(7)->name, "Toolbar 8");
    // Toolbars() stays sorted by index although 3 and 7 were created last.
    EXPECT_EQ(Indexes(toolbars), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Rename trims the new name; a blank name or an unknown index is refused and the old name stays.
TEST(UserToolbars, RenameKeepsTheOldNameForAnEmptyOne) {
    CUserToolbars toolbars;
    const int index = toolbars.Create(QStringLiteral("Old"));
    struct Case {
        int index;
        const char* name;
        bool renamed;
        const char* after;
    };
    const Case cases[] = {
        {index, " New ", true, "New"},
        {index, "", false, "New"},
        {index, "  ", false, "New"},
        {index + 1, "Other", false, "New"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toolbars.Rename(c.index, QString::fromUtf8(c.name)), c.renamed) << c.name;
        EXPECT_EQ(toolbars.Find(index)->name, QString::fromUtf8(c.after)) << c.name;
    }
}

// AddCommand accepts each ribbon command once per toolbar, including menu entries, and refuses
// repeats, the label and slider commands, ID_VIEW_CUSTOMIZE, ID_BUTTON_USER_LOGIN, unknown ids and
// unknown toolbars; commands keep the order they were added in.
TEST(UserToolbars, CarriesRibbonButtonsOnceEachInTheirOrder) {
    CUserToolbars toolbars;
    const int index = toolbars.Create(QStringLiteral("Mine"));
    struct Case {
        int toolbar;
        int id;
        bool added;
    };
    const Case cases[] = {
        {index, ID_BUTTON_PATIENT_SAVE_ONE, true},
        {index, ID_BUTTON_ZOOM_SCALE_150, true},      // an entry of a button's menu
        {index, ID_VIEW_APPLOOK_OFF_2007_AQUA, true}, // of the Style menu
        {index, ID_BUTTON_PATIENT_SAVE_ONE, false},   // once only
        {index, ID_BUTTON_IMAGE_PROC_BRIGHTNESS, false},
        {index, ID_BUTTON_IMAGE_PROC_CONTRAST, false},
        {index, ID_BUTTON_IMAGE_PROC_LABEL, false},
        {index, ID_VIEW_CUSTOMIZE, false},    // every toolbar ends with it anyway
        {index, ID_BUTTON_USER_LOGIN, false}, // the account element shows the signed-in number
        {index, 12345, false},
        {index + 1, ID_BUTTON_SYS_ABOUT, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolbars.AddCommand(c.toolbar, c.id), c.added) << c.id;
    EXPECT_EQ(toolbars.Find(index)->commands,
              (std::vector<int>{ID_BUTTON_PATIENT_SAVE_ONE, ID_BUTTON_ZOOM_SCALE_150,
                                ID_VIEW_APPLOOK_OFF_2007_AQUA}));

    // RemoveCommand returns false when the command or the toolbar is absent.
    EXPECT_TRUE(toolbars.RemoveCommand(index, ID_BUTTON_ZOOM_SCALE_150));
    EXPECT_FALSE(toolbars.RemoveCommand(index, ID_BUTTON_ZOOM_SCALE_150));
    EXPECT_FALSE(toolbars.RemoveCommand(index + 1, ID_BUTTON_PATIENT_SAVE_ONE));
    EXPECT_EQ(toolbars.Find(index)->commands,
              (std::vector<int>{ID_BUTTON_PATIENT_SAVE_ONE, ID_VIEW_APPLOOK_OFF_2007_AQUA}));

    // Every command of the ribbon but its label, sliders and account element can go on a toolbar.
    CUserToolbars every;
    const int all = every.Create(QStringLiteral("All"));
    for (int id : RibbonCommandIds()) {
        const bool button = id != ID_BUTTON_IMAGE_PROC_LABEL && id != ID_BUTTON_IMAGE_PROC_BRIGHTNESS &&
                            id != ID_BUTTON_IMAGE_PROC_CONTRAST && id != ID_BUTTON_USER_LOGIN;
        EXPECT_EQ(every.AddCommand(all, id), button) << id;
    }
}

// Save and Load keep gaps between indexes, names with commas, slashes or non-ASCII text, and
// command order; Load replaces whatever toolbars the object held.
TEST(UserToolbars, SurviveTheProfileWithTheirGaps) {
    const QString path = ProfilePath(QStringLiteral("round-trip"));
    auto profile = std::make_unique<QSettings>(path, QSettings::IniFormat);
    CUserToolbars written;
    for (const char* name : {"Zero", "One", "Two, with a comma", "Three"})
        written.Create(QString::fromUtf8(name));
    written.Remove(1);
    written.Rename(3, QString::fromUtf8("测量 / Measure"));
    written.AddCommand(0, ID_BUTTON_PATIENT_DIGITAL_ZOOM_OUT);
    written.AddCommand(0, ID_BUTTON_PATIENT_SAVE_ALL);
    written.AddCommand(3, ID_BUTTON_SYS_HELP);
    written.Save(*profile);
    // sync writes the file so a second QSettings on the same path sees the values.
    profile->sync();

    CUserToolbars read;
    read.Create(QStringLiteral("replaced by the load"));
    QSettings again(path, QSettings::IniFormat);
    read.Load(again);
    ASSERT_EQ(Indexes(read), (std::vector<int>{0, 2, 3}));
    for (const CUserToolbar& toolbar : written.Toolbars()) {
        EXPECT_EQ(read.Find(toolbar.index)->name, toolbar.name);
        EXPECT_EQ(read.Find(toolbar.index)->commands, toolbar.commands);
    }
    // A toolbar without commands reads back with an empty list.
    EXPECT_TRUE(read.Find(2)->commands.empty());

    // A deleted toolbar leaves the profile with the next save.
    written.Remove(0);
    // Save drops the entries of toolbars that no longer exist, so the reload lacks index 0.
    written.Save(*profile);
    read.Load(*profile);
    EXPECT_EQ(Indexes(read), (std::vector<int>{2, 3}));
}

// Keys are "UserToolbars/Toolbar<index>/Name" and ".../Commands", a comma-separated list. Load
// keeps only toolbars with an index from 0 to 9 and a non-blank name, and drops command entries it
// cannot use, such as " x" and the empty one.
TEST(UserToolbars, LoadDropsWhatItCannotUse) {
    auto profile = std::make_unique<QSettings>(ProfilePath(QStringLiteral("edited")), QSettings::IniFormat);
    profile->setValue("UserToolbars/Toolbar1/Name", "Kept");
    profile->setValue("UserToolbars/Toolbar1/Commands", "32871, x,32916,99999,32871,,32927");
    profile->setValue("UserToolbars/Toolbar2/Name", "   ");
    profile->setValue("UserToolbars/Toolbar2/Commands", "32871");
    profile->setValue("UserToolbars/Toolbar10/Name", "Out of range");
    profile->setValue("UserToolbars/Toolbar-1/Name", "Out of range");
    profile->setValue("UserToolbars/Toolbar4/Commands", "32871");

    CUserToolbars read;
    read.Load(*profile);
    ASSERT_EQ(Indexes(read), (std::vector<int>{1}));
    EXPECT_EQ(read.Find(1)->name, "Kept");
    // Of the seven listed entries, these two are all that remain.
    EXPECT_EQ(read.Find(1)->commands, (std::vector<int>{ID_BUTTON_PATIENT_OPEN_NEW, ID_BUTTON_SYS_ABOUT}));
}

} // namespace
