// The toolbar customize dialog and the user toolbars it makes: their buttons, the customize button
// at their end, and their return at the next start from the profile.
#include "FrameFakes.h"

#include "core/app/PlovitanApp.h"
#include "core/base/CommandIds.h"
#include "core/platform/Settings.h"
#include "gui/shell/ToolbarCustomizeDlg.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace {

// Every test starts and ends without user toolbars in the profile.
class ToolbarCustomize : public CMainFrameTest {
protected:
    // The user toolbars are cleared before the base set-up, so the frame it makes finds none left
    // in the profile by an earlier test or run.
    void SetUp() override {
        OpenProfile()->remove(QStringLiteral("UserToolbars"));
        CMainFrameTest::SetUp();
    }
    void TearDown() override {
        CMainFrameTest::TearDown();
        // Cleared again after the base tear-down, because each toolbar change is written to the
        // profile at once and would otherwise reach the next test.
        OpenProfile()->remove(QStringLiteral("UserToolbars"));
    }

    // Opens the dialog through the frame's customize command and returns it as found among the
    // frame's children, or null when there is none.
    CToolbarCustomizeDlg* Dialog() {
        m_frame->OnViewCustomize();
        return m_frame->findChild<CToolbarCustomizeDlg*>();
    }

    // Finds a child widget by its object name; null when no child of that type has the name.
    template <class T> static T* Child(QWidget* dlg, const char* name) {
        return dlg->findChild<T*>(QLatin1String(name));
    }

    // Leaves selected exactly the rows whose command id, kept in the item's UserRole data, is
    // among the ids; every other row is deselected, so earlier choices do not carry over.
    static void ChooseCommands(QWidget* dlg, const char* list, const std::vector<int>& ids) {
        auto* widget = Child<QListWidget>(dlg, list);
        widget->clearSelection();
        for (int row = 0; row < widget->count(); ++row) {
            const int id = widget->item(row)->data(Qt::UserRole).toInt();
            widget->item(row)->setSelected(std::find(ids.begin(), ids.end(), id) != ids.end());
        }
    }

    // The toolbar's buttons by command id; a separator is 0.
    static std::vector<int> Buttons(const QToolBar* bar) {
        std::vector<int> ids;
        for (QAction* action : bar->actions())
            ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
        return ids;
    }
};

TEST_F(ToolbarCustomize, OneModelessDialogWithoutHelp) {
    // Signed in, the account element shows the user's number: that is no command to offer.
    m_frame->FindCommand(ID_BUTTON_USER_LOGIN)->setText(QStringLiteral("13800138000"));
    // The dialog is opened after the account text changes, so its command list is built from the
    // changed text.
    CToolbarCustomizeDlg* dlg = Dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
    EXPECT_FALSE(dlg->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(Dialog(), dlg) << "asked again, the open one comes to the front";
    EXPECT_EQ(m_frame->findChildren<CToolbarCustomizeDlg*>().size(), 1);
    // The commands on offer are the ribbon's own, by text.
    auto* commands = Child<QListWidget>(dlg, "CommandList");
    ASSERT_GT(commands->count(), 0);
    // Each command appears once, found by its exact text.
    EXPECT_EQ(commands->findItems(QStringLiteral("Save.All"), Qt::MatchExactly).size(), 1);
    EXPECT_TRUE(commands->findItems(QStringLiteral("Brightness"), Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(commands->findItems(QStringLiteral("13800138000"), Qt::MatchExactly).isEmpty());
}

TEST_F(ToolbarCustomize, MakesAToolbarOfTheChosenCommandsEndingWithCustomize) {
    CToolbarCustomizeDlg* dlg = Dialog();
    Child<QLineEdit>(dlg, "ToolbarName")->setText(QStringLiteral("My tools"));
    Child<QPushButton>(dlg, "NewToolbar")->click();
    // The first toolbar made takes index 0 and holds only the customize button until commands are
    // added.
    QToolBar* bar = m_frame->FindUserToolbar(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(dlg->SelectedToolbar(), 0);
    EXPECT_EQ(bar->windowTitle(), "My tools");
    EXPECT_EQ(m_frame->toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(Buttons(bar), std::vector<int>{ID_VIEW_CUSTOMIZE});

    // Two commands chosen together are added in one click.
    ChooseCommands(dlg, "CommandList", {ID_BUTTON_PATIENT_SAVE_ONE, ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN});
    Child<QPushButton>(dlg, "AddCommand")->click();
    // The added commands go before a separator that keeps the customize button last; the separator
    // shows as 0.
    EXPECT_EQ(Buttons(bar), (std::vector<int>{ID_BUTTON_PATIENT_SAVE_ONE, ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN,
                                              0, ID_VIEW_CUSTOMIZE}));
    // The dialog's button list counts the two commands only, not the separator or the customize
    // button.
    EXPECT_EQ(Child<QListWidget>(dlg, "ButtonList")->count(), 2);
    // Each button shows its whole text on one line, and the customize button its dots.
    auto text = [bar](int i) { return bar->widgetForAction(bar->actions()[i])->property("text").toString(); };
    // Index 2 is the separator, so the customize button is read at index 3.
    EXPECT_EQ(text(0), "Save");
    EXPECT_EQ(text(1), "Zoom In");
    EXPECT_EQ(text(3), "Customize...");
    QAction* customize = bar->actions().back();
    EXPECT_TRUE(customize->isEnabled());

    // A button follows its ribbon command's state and runs it.
    QAction* zoomIn = bar->actions()[1];
    // The handler set here counts runs, and its update always checks the command, so the button's
    // checked state can be told apart from a click's own toggle.
    int runs = 0;
    m_frame->SetCommandHandler(
        ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN, [&runs] { ++runs; }, [](CCmdUI& cmdUI) { cmdUI.SetCheck(true); });
    // The toolbar button must be enabled exactly when the ribbon's command is, which for zoom in
    // is only at state 3.
    for (int state : {2, 3}) {
        theApp.m_loginInfo.state = state;
        m_frame->UpdateCommandUI();
        EXPECT_EQ(zoomIn->isEnabled(), state == 3);
        EXPECT_EQ(zoomIn->isEnabled(), m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN)->isEnabled());
    }
    EXPECT_TRUE(zoomIn->isChecked());
    zoomIn->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(zoomIn->isChecked()) << "as the command's update says, not as the click toggled it";

    // Removing the first button keeps the separator and the customize button at the end.
    ChooseCommands(dlg, "ButtonList", {ID_BUTTON_PATIENT_SAVE_ONE});
    Child<QPushButton>(dlg, "RemoveCommand")->click();
    EXPECT_EQ(Buttons(bar), (std::vector<int>{ID_BUTTON_PATIENT_DIGITAL_ZOOM_IN, 0, ID_VIEW_CUSTOMIZE}));

    // Renaming takes the name field's text and changes both the toolbar's title and its row in the
    // dialog.
    Child<QLineEdit>(dlg, "ToolbarName")->setText(QStringLiteral("Zoom"));
    Child<QPushButton>(dlg, "RenameToolbar")->click();
    EXPECT_EQ(bar->windowTitle(), "Zoom");
    EXPECT_EQ(Child<QListWidget>(dlg, "ToolbarList")->currentItem()->text(), "Zoom");

    // The customize button of the toolbar brings the dialog back once closed.
    dlg->close();
    // Flush lets the closed dialog's deletion run; only then is it gone from the frame's children.
    Flush();
    EXPECT_EQ(m_frame->findChild<CToolbarCustomizeDlg*>(), nullptr);
    // The customize button on the toolbar makes a new dialog and shows it.
    customize->trigger();
    ASSERT_NE(m_frame->findChild<CToolbarCustomizeDlg*>(), nullptr);
    EXPECT_TRUE(m_frame->findChild<CToolbarCustomizeDlg*>()->isVisible());
}

TEST_F(ToolbarCustomize, ToolbarsComeBackAtTheNextStart) {
    CToolbarCustomizeDlg* dlg = Dialog();
    // Three toolbars take indexes 0, 1 and 2; deleting the selected index 1 leaves a gap between
    // the other two.
    for (const char* name : {"First", "Second", "Third"}) {
        Child<QLineEdit>(dlg, "ToolbarName")->setText(QString::fromLatin1(name));
        Child<QPushButton>(dlg, "NewToolbar")->click();
    }
    dlg->SelectToolbar(1);
    Child<QPushButton>(dlg, "DeleteToolbar")->click();
    EXPECT_EQ(m_frame->FindUserToolbar(1), nullptr);
    dlg->SelectToolbar(2);
    // Help and zoom 200 are chosen for Third, the toolbar at index 2.
    ChooseCommands(dlg, "CommandList", {ID_BUTTON_SYS_HELP, ID_BUTTON_ZOOM_SCALE_200});
    Child<QPushButton>(dlg, "AddCommand")->click();

    // The window's own state goes to the profile at its close, the toolbars' at every change.
    m_frame->close();
    // Assigning the new frame destroys the old one; the new frame loads the toolbars back from the
    // profile, and theApp is pointed at it as ShowMainFrame would do.
    m_frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(m_frame->LoadFrame());
    theApp.m_pMainFrame = m_frame.get();
    theApp.m_pAppWindow = m_frame.get();
    m_frame->show();
    struct Case {
        int index;
        const char* name;
        std::vector<int> buttons;
    };
    // A null name marks an index that must stay free after the restart.
    const Case cases[] = {
        {0, "First", {ID_VIEW_CUSTOMIZE}},
        {1, nullptr, {}},
        // In the order of the command list, which is the ribbon's.
        {2, "Third", {ID_BUTTON_ZOOM_SCALE_200, ID_BUTTON_SYS_HELP, 0, ID_VIEW_CUSTOMIZE}},
    };
    for (const Case& c : cases) {
        QToolBar* bar = m_frame->FindUserToolbar(c.index);
        if (!c.name) {
            EXPECT_EQ(bar, nullptr) << c.index;
            continue;
        }
        ASSERT_NE(bar, nullptr) << c.index;
        EXPECT_EQ(bar->windowTitle(), c.name);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(Buttons(bar), c.buttons);
        // Every restored toolbar ends with the frame's one shared customize action.
        EXPECT_EQ(bar->actions().back(), m_frame->m_pCustomizeCommand);
    }
    // The dialog shows them again, and the next new one takes the free index.
    CToolbarCustomizeDlg* again = Dialog();
    // Only the two remaining toolbars are listed.
    EXPECT_EQ(Child<QListWidget>(again, "ToolbarList")->count(), 2);
    // An empty name gets a default: the new toolbar fills the free index 1 and is named "Toolbar
    // 2".
    Child<QLineEdit>(again, "ToolbarName")->clear();
    Child<QPushButton>(again, "NewToolbar")->click();
    ASSERT_NE(m_frame->FindUserToolbar(1), nullptr);
    EXPECT_EQ(m_frame->FindUserToolbar(1)->windowTitle(), "Toolbar 2");
    EXPECT_EQ(again->SelectedToolbar(), 1);
}

TEST_F(ToolbarCustomize, TheToolbarAreaOffersCustomizeToASignedInUser) {
    QToolBar* bar = m_frame->OnToolbarCreateNew(QStringLiteral("Mine"));
    ASSERT_NE(bar, nullptr);
    QApplication::processEvents();
    for (int state : {2, 3}) {
        theApp.m_loginInfo.state = state;
        std::vector<int> offered;
        // The zero-delay timer fires once the menu is up, whether inside the menu's own loop or at
        // the processEvents below; it records the offered command ids and closes the menu, and
        // with no popup nothing is recorded.
        QTimer::singleShot(0, [&offered] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    offered.push_back(action->data().toInt());
                menu->close();
            }
        });
        // A mouse context-menu event two pixels inside the toolbar's top-left corner, sent
        // straight to it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), bar->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(bar, &event);
        QApplication::processEvents();
        // Signed out (state 2) the toolbar offers nothing; signed in (state 3) only Customize.
        EXPECT_EQ(offered, state == 3 ? std::vector<int>{ID_VIEW_CUSTOMIZE} : std::vector<int>{}) << state;
    }
}

} // namespace
