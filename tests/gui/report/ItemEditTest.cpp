// The in-place number editor: which typed characters and which pasted or deleted texts it keeps.
#include "gui/report/ItemEdit.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Keys as typed on the keyboard: QTest turns each character into its key with its text.
void Type(CItemEdit& edit, const QString& keys) {
    // Each character goes in as its own key event, so the editor judges every keystroke against
    // the text it holds at that moment, not the string as a whole.
    for (const QChar c : keys) {
        // The backspace character in a key string stands for the Backspace key, which is how the
        // cases below spell a deletion with b.
        if (c == QChar(8))
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(&edit, QString(c));
    }
}

} // namespace

TEST(ItemEdit, TypedCharactersKeepTheNumberLimits) {
    const QString b(QChar(8));
    // Among the cases, "1e2, 3" keeps only its digits, "123". Signs are kept wherever they are
    // typed. In "1.2" with the cursor at 1, "99" gives "199.2", because only digits after the
    // point count against the two decimals. After 199 ones, typing "12" keeps the "1" and drops
    // the "2", so the text stops at 200 characters.
    struct Case {
        const char* name;
        QString start;
        // At -1 the cursor is left where BeginEdit put it. The case that types "7" over "12.34"
        // and gets "7" shows that BeginEdit selects the whole text.
        int cursor; // -1: everything selected
        QString keys;
        QString result;
    } cases[] = {
        {"two decimals", "", 0, "12.34", "12.34"},
        {"no third decimal", "12.34", 5, "5", "12.34"},
        {"no leading point", "", 0, ".5", "5"},
        {"zero then point", "", 0, "0.5", "0.5"},
        {"backspace to a leading point", "0.5", 1, b, "0.5"},
        {"backspace elsewhere", "0.5", 3, b, "0."},
        {"second point before the first", "1.2", 0, ".", "1.2"},
        {"second point after the first", "1.2", 3, ".", "1.2"},
        {"letters spaces commas", "", 0, "1e2, 3", "123"},
        {"signs anywhere", "", 0, "-1+2-", "-1+2-"},
        {"typing replaces the selection", "12.34", -1, "7", "7"},
        {"decimals counted after the first point", "1.2", 1, "99", "199.2"},
        {"200 characters", QString(199, QLatin1Char('1')), 199, "12", QString(200, QLatin1Char('1'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh editor for each case, so no text or cursor carries over from the case before.
        CItemEdit edit;
        edit.BeginEdit(c.start);
        if (c.cursor >= 0)
            edit.setCursorPosition(c.cursor);
        Type(edit, c.keys);
        EXPECT_EQ(edit.text(), c.result);
    }
}

// Typing "." over the selected "12" of "12.34" would leave ".34", which starts with a point, so
// the key is refused. The text and the selection of "12" both come back as they were.
TEST(ItemEdit, RefusedCharacterRestoresTextAndSelection) {
    CItemEdit edit;
    edit.BeginEdit(QStringLiteral("12.34"));
    edit.setSelection(0, 2); // "12"
    QTest::keyClicks(&edit, QStringLiteral("."));
    EXPECT_EQ(edit.text(), QStringLiteral("12.34"));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("12"));
}

// Ctrl+V is dropped even with a number on the clipboard. Shift+Insert pastes only when the
// resulting text passes the same limits as typing: "1" plus "2.5" gives "12.5", while "2e5" has a
// letter and ".123" has three decimals, so both leave "1". Delete at 0 in "0.5" would leave ".5"
// and is refused; at 2 it removes the "5".
TEST(ItemEdit, ControlKeysAndPastesAreChecked) {
    struct Case {
        const char* name;
        QString start;
        int cursor;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString clipboard;
        QString result;
    } cases[] = {
        {"Ctrl+V is dropped", "1", 1, Qt::Key_V, Qt::ControlModifier, "99", "1"},
        {"Shift+Insert pastes a number", "1", 1, Qt::Key_Insert, Qt::ShiftModifier, "2.5", "12.5"},
        {"Shift+Insert refuses letters", "1", 1, Qt::Key_Insert, Qt::ShiftModifier, "2e5", "1"},
        {"Shift+Insert refuses a third decimal", "1", 1, Qt::Key_Insert, Qt::ShiftModifier, ".123", "1"},
        {"Delete refuses a leading point", "0.5", 0, Qt::Key_Delete, Qt::NoModifier, "", "0.5"},
        {"Delete elsewhere", "0.5", 2, Qt::Key_Delete, Qt::NoModifier, "", "0."},
        {"arrows move the cursor", "12", 2, Qt::Key_Left, Qt::NoModifier, "", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard is set before each case, and to an empty text for the cases that paste
        // nothing.
        QApplication::clipboard()->setText(c.clipboard);
        CItemEdit edit;
        edit.BeginEdit(c.start);
        edit.setCursorPosition(c.cursor);
        QTest::keyClick(&edit, c.key, c.modifiers);
        EXPECT_EQ(edit.text(), c.result);
    }
}

// Return and Enter each raise commitRequested and Escape raises cancelRequested. None of them
// changes the text, so the owner decides what to do with it.
TEST(ItemEdit, EnterAndEscapeAskToEndTheEdit) {
    CItemEdit edit;
    // The spies are attached before BeginEdit, so every signal of the edit is counted.
    QSignalSpy commit(&edit, &CItemEdit::commitRequested);
    QSignalSpy cancel(&edit, &CItemEdit::cancelRequested);
    edit.BeginEdit(QStringLiteral("4"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter);
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(commit.count(), 2);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(edit.text(), QStringLiteral("4"));
}
