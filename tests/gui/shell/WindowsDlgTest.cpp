// The windows dialog: bringing a window to the front, and closing windows through their own close,
// where a modified view asks and Cancel keeps it.
#include "FrameFakes.h"

#include "gui/shell/ChildFrame.h"
#include "gui/shell/WindowsDlg.h"
#include "support/TestSupport.h"

#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>

namespace {

// Each test starts with three views, Alpha, Beta and Gamma, opened in that order, so Gamma is the
// active one.
class WindowsDialog : public CMainFrameTest {
protected:
    void SetUp() override {
        CMainFrameTest::SetUp();
        for (const char* title : {"Alpha", "Beta", "Gamma"})
            Open(QString(), QString::fromLatin1(title));
    }

    // Selects the rows of these titles only.
    static void Select(CWindowsDlg& dlg, const QStringList& titles) {
        auto* list = dlg.findChild<QListWidget*>(QStringLiteral("WindowList"));
        list->clearSelection();
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(titles.contains(list->item(row)->text()));
    }

    // Clicks the dialog's push button with this object name.
    static void Click(CWindowsDlg& dlg, const char* button) {
        dlg.findChild<QPushButton*>(QLatin1String(button))->click();
    }

    // Titles as the dialog itself keeps its windows, not as its list widget shows them.
    QStringList Listed(const CWindowsDlg& dlg) const {
        QStringList titles;
        for (QMdiSubWindow* window : dlg.ListedWindows())
            titles << window->windowTitle();
        return titles;
    }

    // Titles of the windows still open in the frame, in the order they were made.
    QStringList OpenTitles() const {
        QStringList titles;
        for (QMdiSubWindow* window : m_frame->m_mdiArea->subWindowList(QMdiArea::CreationOrder))
            titles << window->windowTitle();
        return titles;
    }
};

TEST_F(WindowsDialog, ListsTheWindowsWithTheActiveOneChosen) {
    CWindowsDlg dlg(m_frame->m_mdiArea, m_frame.get());
    EXPECT_EQ(Listed(dlg), (QStringList{"Alpha", "Beta", "Gamma"}));
    auto* list = dlg.findChild<QListWidget*>(QStringLiteral("WindowList"));
    ASSERT_EQ(list->selectedItems().size(), 1);
    // The last one opened is the active one, and only it is chosen.
    EXPECT_EQ(list->selectedItems().front()->text(), "Gamma");
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST_F(WindowsDialog, ActivateAndOkBringTheOneChosenWindowToTheFront) {
    struct Case {
        const char* button;
        QStringList chosen;
        const char* activeAfter;
        int result;
    };
    const Case cases[] = {
        {"Activate", {"Alpha"}, "Alpha", QDialog::Accepted},
        {"OK", {"Beta"}, "Beta", QDialog::Accepted},
        {"OK", {"Alpha", "Beta"}, "Gamma", QDialog::Accepted}, // several: nothing to activate
        {"Cancel", {"Alpha"}, "Gamma", QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Gamma is made active again each time, since an earlier case may have changed which
        // window is in front.
        m_frame->ActivateView(m_views[2].data());
        CWindowsDlg dlg(m_frame->m_mdiArea, m_frame.get());
        Select(dlg, c.chosen);
        // A result of -1 shows whether the clicked button set one at all.
        dlg.setResult(-1);
        Click(dlg, c.button);
        EXPECT_EQ(dlg.result(), c.result);
        EXPECT_EQ(m_frame->m_mdiArea->currentSubWindow()->windowTitle(), c.activeAfter);
    }
}

TEST_F(WindowsDialog, ClosingAskedForAModifiedViewAndCancelKeepsIt) {
    // Only Beta is modified, so only closing it asks a question.
    m_views[1]->modified = true;
    CWindowsDlg dlg(m_frame->m_mdiArea, m_frame.get());
    Select(dlg, {"Alpha", "Beta"});
    dlg.setResult(-1);
    // The answer is queued before the click, since the question is asked while the windows close.
    Recorder().QueueAnswer(CYesNoCancel::Cancel);
    Click(dlg, "CloseWindows");
    // Flush runs the deferred deletions, after which a closed view's pointer is null.
    Flush();
    EXPECT_EQ(Recorder().Questions(), QStringList{"Save window 'Beta' data?"});
    EXPECT_EQ(OpenTitles(), (QStringList{"Beta", "Gamma"}));
    EXPECT_EQ(Listed(dlg), (QStringList{"Beta", "Gamma"}));
    EXPECT_TRUE(m_views[1]) << "the modified view is kept with its work";
    EXPECT_FALSE(m_views[0]);
    EXPECT_EQ(dlg.result(), -1) << "the dialog stays open";

    // Asked again, No closes it without saving.
    Select(dlg, {"Beta"});
    Recorder().QueueAnswer(CYesNoCancel::No);
    Click(dlg, "CloseWindows");
    Flush();
    EXPECT_EQ(OpenTitles(), QStringList{"Gamma"});
    EXPECT_EQ(Listed(dlg), QStringList{"Gamma"});
    // No closes the window without handing the view to the pane to save.
    EXPECT_TRUE(m_pane->saved.isEmpty());
    // The frame's view list keeps only Gamma.
    EXPECT_EQ(m_frame->m_viewList.size(), 1u);
}

} // namespace
