// The editable number list: selecting cells, the in-place edit with its ends, losing the focus,
// and the drawing of the selected cell.
#include "gui/report/EditListCtrl.h"

#include "gui/report/ItemEdit.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The list with the mouse cursor placed by the test.
class CTestEditList : public CEditListCtrl {
public:
    bool m_bCursorOnControl = true;

protected:
    bool IsCursorOnControl() const override { return m_bCursorOnControl; }
};

// A window with the list (5 columns of 80 pixels, 4 rows "r0c0" ...) and another edit box to take
// the focus.
struct Window {
    QWidget window;
    CTestEditList* list = new CTestEditList;
    QLineEdit* other = new QLineEdit;

    Window() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(other);
        for (int c = 0; c < 5; ++c)
            list->InsertColumn(c, QStringLiteral("col%1").arg(c), 80);
        for (int r = 0; r < 4; ++r) {
            list->InsertItem(r, QStringLiteral("r%1c0").arg(r));
            for (int c = 1; c < 5; ++c)
                list->SetItemText(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
        }
        window.resize(460, 260);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QRect Cell(int row, int column) const { return list->visualRect(list->model()->index(row, column)); }

    void Click(int row, int column) {
        const QPoint at = Cell(row, column).center();
        QWidget* viewport = list->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), viewport->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), viewport->mapToGlobal(QPointF(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }

    // Selects a cell and opens the editor over it.
    CItemEdit* Edit(int row, int column) {
        Click(row, column);
        Click(row, column);
        EXPECT_TRUE(list->IsEditing());
        return list->GetEditor();
    }
};

// Shows `list` in `dialog` above a default button that accepts the dialog, with five columns and
// one row whose fourth cell holds "1", and makes the dialog the active window.
void ShowInDialog(QDialog& dialog, CEditListCtrl* list, const QString& button) {
    auto* layout = new QVBoxLayout(&dialog);
    auto* ok = new QPushButton(button);
    layout->addWidget(list);
    layout->addWidget(ok);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    for (int c = 0; c < 5; ++c)
        list->InsertColumn(c, QString::number(c), 60);
    list->InsertItem(0, QStringLiteral("a"));
    list->SetItemText(0, 3, QStringLiteral("1"));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
}

} // namespace

TEST(EditListCtrl, FirstClickSelectsNumberCellSecondClickEdits) {
    Window w;
    struct Step {
        int row, column;
        int selectedRow, selectedColumn;
        bool highlighted, editing;
    } steps[] = {
        {0, 1, -1, -1, false, false}, // columns 0 to 2 never select a cell
        {0, 2, -1, -1, false, false}, {1, 3, 1, 3, true, false}, {1, 4, 1, 4, true, false},
        {2, 0, 1, 4, false, false}, // elsewhere on a row: the old cell stays, not highlighted
        {1, 4, 1, 4, true, false},  // highlighted again, no edit yet
        {1, 4, 1, 4, true, true},   // second click on the selected cell
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.row << "," << s.column);
        w.Click(s.row, s.column);
        EXPECT_TRUE(w.list->HasFocusFlag());
        EXPECT_EQ(w.list->GetSelectedRow(), s.selectedRow);
        EXPECT_EQ(w.list->GetSelectedColumn(), s.selectedColumn);
        EXPECT_EQ(w.list->IsHighlighted(), s.highlighted);
        EXPECT_EQ(w.list->IsEditing(), s.editing);
    }
    CItemEdit* editor = w.list->GetEditor();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("1.4"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("1.4"));
    EXPECT_TRUE(w.list->m_bEdited);
    const QRect cell = w.Cell(1, 4);
    EXPECT_EQ(editor->geometry(), QRect(cell.left() + 4, cell.top(), cell.width() - 4, cell.height()));
    // Moved by anyone, the editor stays over the cell.
    editor->move(0, editor->y());
    EXPECT_EQ(editor->x(), cell.left() + 4);
}

TEST(EditListCtrl, EnterCommitsEscapeCancels) {
    struct Case {
        const char* name;
        Qt::Key key;
        const char* cell;
    } cases[] = {{"Enter", Qt::Key_Return, "7.25"},
                 {"keypad Enter", Qt::Key_Enter, "7.25"},
                 {"Escape", Qt::Key_Escape, "2.3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        CItemEdit* editor = w.Edit(2, 3);
        QTest::keyClicks(editor, QStringLiteral("7.25a9"));
        QTest::keyClick(editor, c.key);
        EXPECT_FALSE(w.list->IsEditing());
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(w.list->GetItemText(2, 3), QString::fromLatin1(c.cell));
        EXPECT_EQ(w.list->GetItemText(2, 0), QStringLiteral("r2c0")) << "the row label never changes";
        EXPECT_TRUE(w.list->m_bEdited) << "set when the edit began, also when cancelled";
        EXPECT_TRUE(w.list->hasFocus());
        // The cursor is on the list: the cell stays selected and another edit can start.
        EXPECT_EQ(w.list->GetSelectedRow(), 2);
        w.list->m_bEdited = false;
        w.Click(2, 3);
        EXPECT_TRUE(w.list->IsEditing());
        EXPECT_TRUE(w.list->m_bEdited);
    }
}

TEST(EditListCtrl, FocusLeavingTheEditorCommits) {
    for (const bool cursorOnControl : {true, false}) {
        SCOPED_TRACE(cursorOnControl);
        Window w;
        w.list->m_bCursorOnControl = cursorOnControl;
        CItemEdit* editor = w.Edit(0, 4);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("5"));
        w.other->setFocus(Qt::MouseFocusReason);
        EXPECT_FALSE(w.list->IsEditing());
        EXPECT_EQ(w.list->GetItemText(0, 4), QStringLiteral("0.45"));
        EXPECT_TRUE(w.other->hasFocus());
        // Focus taken by a click elsewhere drops the selection; the cursor still on the list keeps it.
        EXPECT_EQ(w.list->GetSelectedRow(), cursorOnControl ? 0 : -1);
        EXPECT_EQ(w.list->GetSelectedColumn(), cursorOnControl ? 4 : -1);
        EXPECT_EQ(w.list->IsHighlighted(), cursorOnControl);
        EXPECT_EQ(w.list->HasFocusFlag(), cursorOnControl);
    }
}

TEST(EditListCtrl, FocusLeavingTheListDropsTheSelection) {
    for (const bool cursorOnControl : {true, false}) {
        SCOPED_TRACE(cursorOnControl);
        Window w;
        w.list->setFocus();
        w.Click(3, 3);
        w.list->m_bCursorOnControl = cursorOnControl;
        w.other->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(w.list->GetSelectedRow(), cursorOnControl ? 3 : -1);
        EXPECT_EQ(w.list->IsHighlighted(), cursorOnControl);
    }
}

TEST(EditListCtrl, RefillingDuringAnEditDropsTheEdit) {
    Window w;
    CItemEdit* editor = w.Edit(3, 4);
    QTest::keyClicks(editor, QStringLiteral("9"));
    w.list->DeleteAllItems();
    EXPECT_FALSE(w.list->IsEditing());
    EXPECT_EQ(w.list->GetItemCount(), 0);
    // Refilling keeps the selected cell; a new second click edits it.
    for (int r = 0; r < 4; ++r)
        w.list->InsertItem(r, QStringLiteral("n%1").arg(r));
    EXPECT_EQ(w.list->GetSelectedRow(), 3);
    EXPECT_EQ(w.list->GetItemText(3, 4), QString());
    w.Click(3, 4);
    ASSERT_TRUE(w.list->IsEditing());
    EXPECT_EQ(editor->text(), QString());
    QTest::keyClicks(editor, QStringLiteral("1.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(w.list->GetItemText(3, 4), QStringLiteral("1.5"));
}

TEST(EditListCtrl, SelectedCellIsDrawnHighlightedFromItsTextWidth) {
    Window w;
    w.list->SetItemText(1, 3, QString());
    w.list->horizontalHeader()->setMinimumSectionSize(10);
    w.list->setColumnWidth(4, 20);
    const QColor highlight = w.list->palette().color(QPalette::Highlight);

    // Columns spanned by the highlight fill within a cell; (0, 0) when nothing is highlighted.
    auto span = [&](int row, int column) {
        const QImage image = w.list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect cell = w.Cell(row, column);
        int left = INT_MAX;
        int right = INT_MIN;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixel(x, y) == highlight.rgb()) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        if (left > right)
            return std::make_pair(0, 0);
        return std::make_pair(left - cell.left(), right - cell.left() + 1);
    };

    w.Click(1, 1);
    EXPECT_EQ(span(1, 1), std::make_pair(0, 0)) << "a selected row is not drawn highlighted";

    w.Click(1, 3);
    EXPECT_EQ(span(1, 3), std::make_pair(4, 4 + 47)) << "an empty text counts 41 pixels";

    const int textWidth = w.list->fontMetrics().horizontalAdvance(QStringLiteral("0.3"));
    w.Click(0, 3);
    EXPECT_EQ(span(0, 3), std::make_pair(4, 10 + textWidth));

    w.Click(2, 4);
    EXPECT_EQ(span(2, 4), std::make_pair(4, 20)) << "never beyond the cell";

    // Not highlighted any more after a click elsewhere on a row.
    w.Click(2, 0);
    EXPECT_EQ(span(2, 4), std::make_pair(0, 0));
}

TEST(EditListCtrl, TextStartsSixPixelsInAndLongTextEndsInEllipsis) {
    Window w;
    const QString longText = QStringLiteral("123456789012345678901234567890");
    w.list->SetItemText(0, 2, longText);
    const QImage image = w.list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor text = w.list->palette().color(QPalette::Text);
    const QRect cell = w.Cell(0, 2);
    int left = INT_MAX;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (image.pixel(x, y) == text.rgb())
                left = std::min(left, x);
    EXPECT_GE(left - cell.left(), 6);
    EXPECT_LE(left - cell.left(), 8);

    // The drawn text is the elided one: it matches a rendering of the elided text, not the full one.
    const QFontMetrics metrics(w.list->font());
    const QString elided = metrics.elidedText(longText, Qt::ElideRight, cell.width() - 6);
    ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
    QImage expected(cell.size(), QImage::Format_RGB32);
    expected.fill(w.list->palette().color(QPalette::Base));
    {
        QPainter painter(&expected);
        painter.setFont(w.list->font());
        painter.setPen(text);
        painter.drawText(QRect(6, 0, cell.width() - 6, cell.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         elided);
    }
    EXPECT_EQ(image.copy(cell), expected);
}

TEST(EditListCtrl, EnterAndEscapeEndOnlyTheEditInADialog) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        QDialog dialog;
        auto* list = new CEditListCtrl;
        ShowInDialog(dialog, list, QStringLiteral("OK"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

        list->EditLabel(0); // no cell selected yet: nothing opens
        EXPECT_FALSE(list->IsEditing());
        const QPoint at = list->visualRect(list->model()->index(0, 3)).center();
        for (int i = 0; i < 2; ++i) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at),
                              list->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &press);
        }
        ASSERT_TRUE(list->IsEditing());
        QTest::keyClick(list->GetEditor(), key);
        EXPECT_FALSE(list->IsEditing());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), 0);
    }
}

TEST(EditListCtrl, EnterOnTheHighlightedCellEditsItAndNeverReachesTheDefaultButton) {
    QDialog dialog;
    auto* list = new CTestEditList;
    ShowInDialog(dialog, list, QStringLiteral("Save && Exit"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    const QPoint at = list->visualRect(list->model()->index(0, 3)).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    ASSERT_TRUE(list->IsHighlighted());
    list->setFocus();

    // Enter on the highlighted cell opens its editor with the cell's text.
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(list->IsEditing());
    EXPECT_EQ(list->GetEditor()->text(), QStringLiteral("1"));
    EXPECT_TRUE(dialog.isVisible());

    // Enter in the editor commits the cell; the dialog stays open.
    list->GetEditor()->setText(QStringLiteral("15"));
    QTest::keyClick(list->GetEditor(), Qt::Key_Enter);
    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->GetItemText(0, 3), QStringLiteral("15"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);

    // The cell stays highlighted: Enter opens it again.
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_TRUE(list->IsEditing());
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(list->GetEditor(), Qt::Key_Escape);

    // With no highlighted cell, Enter is the dialog's again.
    QMouseEvent elsewhere(
        QEvent::MouseButtonPress, QPointF(list->visualRect(list->model()->index(0, 1)).center()),
        list->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &elsewhere);
    ASSERT_FALSE(list->IsHighlighted());
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
