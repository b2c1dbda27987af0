// The digits-only edit: which typed keys pass and which are refused with the hint.
#include "gui/widgets/MyEdit.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

// Each case starts from "12" with the cursor at the end, presses one key, then checks the text and
// whether the hint was recorded; for example "5" gives "125", while "a" leaves "12" and records
// the hint once.
TEST(MyEdit, TypedKeysPassOnlyWhenDigitsBackspaceOrCtrl) {
    // The messages are compared as a whole list, so this hint must match the widget's text
    // exactly.
    const QString hint = QStringLiteral("Valid input: digits [0 ~ 9].");
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text; // what the key types
        const char* after;
        bool refused;
    } cases[] = {
        {Qt::Key_5, Qt::NoModifier, "5", "125", false},
        {Qt::Key_0, Qt::NoModifier, "0", "120", false},
        {Qt::Key_A, Qt::NoModifier, "a", "12", true},
        {Qt::Key_Space, Qt::NoModifier, " ", "12", true},
        {Qt::Key_Minus, Qt::NoModifier, "-", "12", true},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", "1", false},
        {Qt::Key_V, Qt::ControlModifier, "\x16", "12a-3", false}, // paste is not filtered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The clipboard is reset on every pass, so Ctrl+V always pastes "a-3" after "12" and gives
        // "12a-3".
        QApplication::clipboard()->setText(QStringLiteral("a-3"));
        // Cleared for each case, so a hint recorded by an earlier key cannot count against a later
        // one.
        Recorder().Clear();
        CMyEdit edit;
        edit.setText(QStringLiteral("12"));
        // With the cursor after "12", Backspace removes the "2" and leaves "1".
        edit.setCursorPosition(2);
        QTest::keyClick(&edit, c.key, c.modifiers);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.after));
        // An accepted key, Backspace included, must record nothing.
        EXPECT_EQ(Recorder().Messages(), c.refused ? QStringList{hint} : QStringList{});
    }
}
