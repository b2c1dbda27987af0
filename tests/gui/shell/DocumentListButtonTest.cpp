// The document list at the right end of the tabs: where it stands, what its menu lists, and what
// choosing an entry does.
#include "FrameFakes.h"

#include "core/base/CommandIds.h"
#include "gui/shell/ChildFrame.h"
#include "gui/shell/DocumentListButton.h"
#include "gui/shell/WindowsDlg.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

namespace {

using DocumentList = CMainFrameTest;

// One menu entry as the tests read it: the text shown and whether it carries the check mark.
struct CEntry {
    QString text;
    bool checked;
};

// The menu as it drops down: each entry's text and mark; a separator is "-".
std::vector<CEntry> Entries(CDocumentListButton* button) {
    // The menu is refilled first so it reflects the windows open now; EntryNamed only searches the
    // menu as last filled, so callers fill it before looking an entry up.
    button->FillMenu();
    std::vector<CEntry> entries;
    for (QAction* action : button->Menu()->actions())
        entries.push_back(
            {action->isSeparator() ? QStringLiteral("-") : action->text(), action->isChecked()});
    return entries;
}

// Matches the exact action text, so a title with an ampersand must be given doubled, as the menu
// shows it; gives null when no entry matches.
QAction* EntryNamed(CDocumentListButton* button, const QString& text) {
    for (QAction* action : button->Menu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// After each of three widths the button must sit flush with the right edge of the MDI area's
// contents, level with and as tall as the tab bar, and clear of the last tab.
TEST_F(DocumentList, StandsAtTheRightEndOfTheTabsWithoutHidingOne) {
    CDocumentListButton* button = m_frame->m_pDocumentList;
    ASSERT_NE(button, nullptr);
    auto* tabs = m_frame->m_mdiArea->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    // Lets pending layout and show events run before the visibility of button and tabs is
    // compared.
    QApplication::processEvents();
    EXPECT_EQ(button->isVisible(), tabs->isVisible()) << "with the tabs, windows or none";
    Open(QString(), QStringLiteral("First"));
    Open(QString(), QStringLiteral("Second"));
    for (int width : {1400, 900, 1600}) {
        m_frame->resize(width, 900);
        QApplication::processEvents();
        SCOPED_TRACE(width);
        ASSERT_TRUE(button->isVisible());
        EXPECT_EQ(button->geometry().right(), m_frame->m_mdiArea->contentsRect().right());
        EXPECT_EQ(button->geometry().top(), tabs->geometry().top());
        EXPECT_EQ(button->height(), tabs->height());
        EXPECT_GT(button->width(), 8);
        EXPECT_LT(tabs->geometry().right(), button->geometry().left());
        EXPECT_GT(tabs->width(), button->width()) << "the tabs keep the width the button leaves them";
    }
}

TEST_F(DocumentList, ListsEveryWindowAndActivatesTheChosenOne) {
    const std::vector<CEntry> none = Entries(m_frame->m_pDocumentList);
    // With no documents open the menu holds only the window-manager entry, with no separator above
    // it.
    ASSERT_EQ(none.size(), 1u) << "the windows dialog is always there";
    EXPECT_EQ(none[0].text, kWindowManagerText);
    CFakeView* first = Open(QString(), QStringLiteral("First"));
    Open(QString(), QStringLiteral("R&D"));
    CFakeView* third = Open(QString(), QStringLiteral("Third"));
    CDocumentListButton* button = m_frame->m_pDocumentList;
    const std::vector<CEntry> entries = Entries(button);
    // Entries follow the opening order and the last opened, which is active, is checked; "R&D"
    // appears as "R&&D" because a single & in action text marks a shortcut key.
    const std::vector<std::pair<QString, bool>> want = {
        {"First", false}, {"R&&D", false}, {"Third", true}, {"-", false}, {kWindowManagerText, false}};
    ASSERT_EQ(entries.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(entries[i].text, want[i].first) << i;
        EXPECT_EQ(entries[i].checked, want[i].second) << i;
    }
    // The last entry is the frame's own windows command object and carries the window-manager
    // command id.
    EXPECT_EQ(button->Menu()->actions().back(), m_frame->m_pWindowsCommand);
    EXPECT_EQ(m_frame->m_pWindowsCommand->data().toInt(), ID_WINDOW_MANAGER);

    EntryNamed(button, QStringLiteral("First"))->trigger();
    EXPECT_EQ(m_frame->m_mdiArea->currentSubWindow(), FrameOf(first));
    EXPECT_EQ(m_frame->GetActiveView(), first);
    // The list is made afresh each time: the mark follows the active window, a closed one leaves.
    FrameOf(third)->close();
    // Runs the closed window's deferred delete before the list is rebuilt, so the closed window is
    // really gone.
    Flush();
    const std::vector<CEntry> after = Entries(button);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0].text, "First");
    EXPECT_TRUE(after[0].checked);
    EXPECT_EQ(after[1].text, "R&&D");
    EXPECT_FALSE(after[1].checked);
}

TEST_F(DocumentList, LastEntryOpensTheWindowsDialog) {
    Open(QString(), QStringLiteral("First"));
    Open(QString(), QStringLiteral("Second"));
    QList<QMdiSubWindow*> listed;
    // The windows dialog runs modally inside trigger(), so a zero-delay timer, which fires once
    // the dialog's event loop is running, reads the windows it lists and rejects it.
    QTimer::singleShot(0, [&listed] {
        auto* dlg = qobject_cast<CWindowsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        listed = dlg->ListedWindows();
        dlg->reject();
    });
    // Fills the menu so the window-manager entry exists to be triggered.
    Entries(m_frame->m_pDocumentList);
    EntryNamed(m_frame->m_pDocumentList, QString::fromLatin1(kWindowManagerText))->trigger();
    // The dialog lists every sub-window, in creation order.
    EXPECT_EQ(listed, m_frame->m_mdiArea->subWindowList(QMdiArea::CreationOrder));
    EXPECT_EQ(listed.size(), 2);
}

} // namespace
