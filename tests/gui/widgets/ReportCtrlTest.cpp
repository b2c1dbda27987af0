// The report list: row records and cell colours, typed header sorting, moving rows, check-box clicks.
#include "gui/widgets/ReportCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The default palette's Text colour, which cells without their own colour are expected to report.
QColor SystemText() {
    return QPalette().color(QPalette::Text);
}

// The default palette's Base colour, which is what uncoloured cell backgrounds report and draw.
QColor SystemBack() {
    return QPalette().color(QPalette::Base);
}

// Texts of one row, in the order Name, Number, Date.
struct RowText {
    const char* name;
    const char* number;
    const char* date;
};

// A list with check boxes and three typed columns; row i holds data word 100 + i.
class ReportCtrlTest : public ::testing::Test {
protected:
    // Every test starts with check boxes on and the columns Name, Number and Date at indices 0 to
    // 2; AddColumn returns the index where the column was placed.
    void SetUp() override {
        list.resize(400, 300);
        // OR-ing adds check boxes without dropping any style already set.
        list.SetListExStyle(list.GetListExStyle() | REPORT_EX_CHECKBOXES);
        ASSERT_EQ(list.AddColumn(0, QStringLiteral("Name"), Qt::AlignLeft, 120), 0);
        ASSERT_EQ(list.AddColumn(1, QStringLiteral("Number"), Qt::AlignLeft, 80), 1);
        ASSERT_EQ(list.AddColumn(2, QStringLiteral("Date"), Qt::AlignLeft, 100), 2);
    }

    // Appends each row at the end, because CountRowsInState(REPORT_ROW_ALL) is the row count, so
    // the rows get data 100, 101, and so on; tests follow rows through sorts and moves by this
    // data word.
    void Fill(const std::vector<RowText>& rows) {
        for (const RowText& r : rows) {
            const int row = list.InsertRow(list.CountRowsInState(REPORT_ROW_ALL), QString());
            // A fatal assertion returns only from Fill, so a failed insert stops the filling but
            // not the test.
            ASSERT_GE(row, 0);
            list.SetCellText(row, 0, QString::fromUtf8(r.name));
            list.SetCellText(row, 1, QString::fromUtf8(r.number));
            list.SetCellText(row, 2, QString::fromUtf8(r.date));
            list.SetRowData(row, static_cast<uint32_t>(100 + row));
        }
    }

    // The data words in display order, e.g. {101, 102, 100, 103} after sorting by number.
    std::vector<uint32_t> DataOrder() const {
        std::vector<uint32_t> order;
        for (int row = 0; row < list.CountRowsInState(REPORT_ROW_ALL); ++row)
            order.push_back(list.GetRowData(row));
        return order;
    }

    // The row now holding the given data word, or -1.
    int RowOfData(uint32_t data) const {
        for (int row = 0; row < list.CountRowsInState(REPORT_ROW_ALL); ++row) {
            if (list.GetRowData(row) == data)
                return row;
        }
        return -1;
    }

    // Clicks 10 pixels inside the section's left edge, at half the header's height;
    // sectionViewportPosition allows for scrolling.
    void ClickHeader(int column) {
        QHeaderView* header = list.header();
        const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Asks the active style where it would draw row's check indicator for a checkable item with
    // text, so the clicks land on the box under any style.
    QPoint CheckBoxCentre(int row) {
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.rect = list.visualItemRect(list.topLevelItem(row));
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = list.GetCellText(row, 0);
        option.widget = &list;
        return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
    }

    CReportCtrl list;
};

} // namespace

// Every new row gets a cell per column in the system colours; column 3 does not exist yet, so it
// gives nullopt.
TEST_F(ReportCtrlTest, RowsGetACellPerColumnInTheSystemColours) {
    Fill({{"Initial", "1", ""}, {"Final", "2", ""}});
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(list.GetCellBackColor(1, column), CColorRef::FromQColor(SystemBack()));
        EXPECT_EQ(list.GetCellTextColor(1, column), CColorRef::FromQColor(SystemText()));
    }
    EXPECT_EQ(list.GetCellBackColor(1, 3), std::nullopt);

    // Set before the column insertions, so the test can see that a custom colour survives them.
    list.SetCellBackColor(0, 2, CColorRef(0x0000FF), false);
    ASSERT_EQ(list.AddColumn(3, QStringLiteral("Extra"), Qt::AlignRight, 50), 3);
    for (int row = 0; row < 2; ++row) {
        // The appended column gets system colours in every existing row.
        EXPECT_EQ(list.GetCellBackColor(row, 3), CColorRef::FromQColor(SystemBack()));
        EXPECT_EQ(list.GetCellTextColor(row, 3), CColorRef::FromQColor(SystemText()));
    }
    EXPECT_EQ(list.GetCellBackColor(0, 2), CColorRef(0x0000FF));

    // A column inserted in front shifts the cells of every row; the check box stays in front.
    list.SetImageList({QPixmap(8, 8)});
    list.SetCellImage(0, 1, 0);
    list.SetRowCheck(0, true);
    // Inserting at 0 shifts every cell right by one: the colour at (0,2) moves to (0,3), the image
    // from column 1 to 2, "Name" to header 1 and "Extra" from 3 to 4.
    ASSERT_EQ(list.AddColumn(0, QStringLiteral("First"), Qt::AlignLeft, 40), 0);
    EXPECT_EQ(list.GetCellBackColor(0, 3), CColorRef(0x0000FF));
    // The new front column is empty, yet GetRowCheck still reports the row checked.
    const char* texts[] = {"", "Initial", "1", ""};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(list.GetCellText(0, column), QString::fromUtf8(texts[column])) << column;
    EXPECT_EQ(list.headerItem()->text(1), QStringLiteral("Name"));
    EXPECT_EQ(list.headerItem()->text(4), QStringLiteral("Extra"));
    // The right alignment given to "Extra" is stored together with AlignVCenter.
    EXPECT_EQ(list.topLevelItem(1)->data(4, Qt::TextAlignmentRole).toInt(),
              static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(list.columnWidth(1), 120);
    EXPECT_EQ(list.GetCellImage(0, 2), 0);
    // -1 means no image.
    EXPECT_EQ(list.GetCellImage(0, 1), -1);
    EXPECT_TRUE(list.GetRowCheck(0));
    // There are now five columns (0 to 4), so an index past the end appends at 5; a negative index
    // is refused with -1.
    EXPECT_EQ(list.AddColumn(99, QStringLiteral("Last"), Qt::AlignLeft, 40), 5);
    EXPECT_EQ(list.AddColumn(-1, QStringLiteral("Bad"), Qt::AlignLeft, 40), -1);
}

// Negative row, row past the single row, negative column and column 3 of three are all refused.
TEST_F(ReportCtrlTest, InvalidRowsAndColumnsAreRefused) {
    Fill({{"Initial", "1", ""}});
    struct Cell {
        int row, column;
    } invalid[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 3}};
    for (const Cell& c : invalid) {
        EXPECT_EQ(list.GetCellBackColor(c.row, c.column), std::nullopt);
        EXPECT_FALSE(list.SetCellText(c.row, c.column, QStringLiteral("x")));
        list.SetCellBackColor(c.row, c.column, CColorRef(0x123456), true); // no crash, no effect
    }
    // Data of a missing row reads as 0.
    EXPECT_EQ(list.GetRowData(5), 0u);
    EXPECT_FALSE(list.SetRowData(-1, 7));
    EXPECT_FALSE(list.SetRowCheck(3, true));
    EXPECT_EQ(list.MoveRowDown(4, 1), -1);
    EXPECT_EQ(list.InsertRow(-1, QStringLiteral("x")), -1);
    // An index past the end appends and returns the real index, 1; a list without columns takes no
    // row.
    EXPECT_EQ(list.InsertRow(50, QStringLiteral("appended")), 1);

    CReportCtrl noColumns;
    EXPECT_EQ(noColumns.InsertRow(0, QStringLiteral("x")), -1);
}

// Grabs the shown viewport and samples each cell 4 pixels from its right edge, away from any text.
TEST_F(ReportCtrlTest, CellColoursAreDrawn) {
    Fill({{"Initial", "1", ""}, {"Final", "2", ""}});
    list.SetCellBackColor(1, 1, CColorRef(0x00FF00), true); // green
    list.SetCellBackColor(0, 2, CColorRef(0xFF0000), true); // blue
    // Reset to the system colour, the cell reads back as nullopt, while new rows in the first test
    // report the system colour itself.
    list.SetCellBackColor(1, 2, std::nullopt, true);        // system colour
    EXPECT_EQ(list.GetCellBackColor(1, 2), std::nullopt);
    // With no selection and no current item, no highlight is drawn over the sampled cells.
    list.clearSelection();
    list.setCurrentItem(nullptr);
    list.show();
    const QImage shot = list.viewport()->grab().toImage();
    auto colourAt = [&](int row, int column) {
        const QRect cell = list.visualRect(list.model()->index(row, column));
        return QColor(shot.pixel(cell.right() - 4, cell.center().y()));
    };
    EXPECT_EQ(colourAt(1, 1), QColor(0, 255, 0));
    EXPECT_EQ(colourAt(0, 2), QColor(0, 0, 255));
    EXPECT_EQ(colourAt(1, 2), SystemBack());
    // A cell never coloured draws the system background.
    EXPECT_EQ(colourAt(0, 1), SystemBack());
}

// Header clicks sort by each column's type: column 1 numerically, so -1 < 9 < 10 < 12.5 < 100 (as
// text "100" would come before "12.5"); column 2 by date, so "2024/2/1" comes before "2024/10/1";
// column 0 as text; a second click reverses the order.
TEST_F(ReportCtrlTest, HeaderClicksSortByTheColumnType) {
    Fill({
        {"Gold", "10", "2024/2/1"},     // 100
        {"Black", "9", "2023/12/31"},   // 101
        {"blue", "100", "2024/10/1"},   // 102
        {"Red", "-1", "2024/1/15"},     // 103
        {"Green", "12.5", "2022/6/30"}, // 104
    });
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Each click must emit exactly one ReportSorted with the column and the direction.
    QSignalSpy sorted(&list, &CReportCtrl::ReportSorted);
    struct Step {
        int column;
        bool ascending;
        std::vector<uint32_t> order;
    } steps[] = {
        {1, true, {103, 101, 100, 104, 102}},  {1, false, {102, 104, 100, 101, 103}},
        {0, true, {101, 100, 104, 103, 102}}, // case-sensitive: "blue" after capitals
        {0, false, {102, 103, 104, 100, 101}}, {2, true, {104, 101, 103, 100, 102}},
        {2, false, {102, 100, 103, 101, 104}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "column " << s.column << (s.ascending ? " up" : " down"));
        ClickHeader(s.column);
        EXPECT_EQ(list.GetSortColumn(), s.column);
        EXPECT_EQ(list.IsSortAscending(), s.ascending);
        EXPECT_EQ(DataOrder(), s.order);
        // Fatal, so a missing signal stops the test before at(0) reads past the end.
        ASSERT_EQ(sorted.count(), 1);
        EXPECT_EQ(sorted.at(0).at(0).toInt(), s.column);
        EXPECT_EQ(sorted.at(0).at(1).toBool(), s.ascending);
        // Cleared so each step sees only its own emission.
        sorted.clear();
    }

    // Changing a text forgets the sort: the same header sorts ascending again.
    list.SetCellText(0, 1, QStringLiteral("50"));
    // Editing a cell sets the sort column to -1, so clicking column 2, last sorted descending,
    // starts again at ascending instead of toggling.
    EXPECT_EQ(list.GetSortColumn(), -1);
    ClickHeader(2);
    EXPECT_TRUE(list.IsSortAscending());
}

// Sorting moves whole rows: colours, images, check marks, selection and focus stay with the data
// word, not with the position.
TEST_F(ReportCtrlTest, SortingCarriesEverythingOfARow) {
    Fill({{"C", "3", ""}, {"A", "1", ""}, {"B", "2", ""}, {"D", "4", ""}});
    list.SetImageList({QPixmap(8, 8), QPixmap(8, 8)});
    // Row "A" (101): coloured, checked, selected, with an image; row "B" (102) has the focus.
    list.SetCellBackColor(1, 2, CColorRef(0x0EC9FF), false);
    list.SetCellTextColor(1, 0, CColorRef(0xBE9270), false);
    list.SetCellImage(1, 1, 1);
    list.SetRowCheck(1, true);
    list.clearSelection();
    // After clearSelection, only row 1 ("A") is selected.
    list.ApplyRowStateFlags(1, REPORT_ROW_SELECTED);
    list.ApplyRowStateFlags(2, REPORT_ROW_FOCUSED);

    list.SortByColumn(1, true);
    // Numbers 1 to 4 ascending give A(101), B(102), C(100), D(103).
    ASSERT_EQ(DataOrder(), (std::vector<uint32_t>{101, 102, 100, 103}));
    EXPECT_EQ(list.GetCellBackColor(0, 2), CColorRef(0x0EC9FF));
    EXPECT_EQ(list.GetCellTextColor(0, 0), CColorRef(0xBE9270));
    EXPECT_EQ(list.GetCellImage(0, 1), 1);
    EXPECT_EQ(list.GetCellImage(2, 1), -1);
    // Each state word holds one flag of each pair: selected or unselected, checked or unchecked,
    // focused or unfocused.
    EXPECT_EQ(list.GetRowStateFlags(0), REPORT_ROW_SELECTED | REPORT_ROW_CHECKED | REPORT_ROW_UNFOCUSED);
    EXPECT_EQ(list.GetRowStateFlags(1), REPORT_ROW_UNSELECTED | REPORT_ROW_UNCHECKED | REPORT_ROW_FOCUSED);
    EXPECT_EQ(list.CountRowsInState(REPORT_ROW_SELECTED), 1);
    EXPECT_EQ(list.CountRowsInState(REPORT_ROW_CHECKED), 1);

    // Names descending give D, C, B, A, so row A and its colour and check mark end at row 3.
    list.SortByColumn(0, false);
    EXPECT_EQ(DataOrder(), (std::vector<uint32_t>{103, 100, 102, 101}));
    EXPECT_EQ(list.GetCellBackColor(3, 2), CColorRef(0x0EC9FF));
    EXPECT_TRUE(list.GetRowCheck(3));
}

// Column 3 does not exist and -1 is no column; with unclickable header sections even column 0 is
// not sorted, so no signal is sent and the order stays.
TEST_F(ReportCtrlTest, NoSortWithoutHeaderButtonsOrColumn) {
    Fill({{"B", "2", ""}, {"A", "1", ""}});
    QSignalSpy sorted(&list, &CReportCtrl::ReportSorted);
    list.SortByColumn(3, true);
    list.SortByColumn(-1, true);
    list.header()->setSectionsClickable(false);
    list.SortByColumn(0, true);
    EXPECT_EQ(sorted.count(), 0);
    EXPECT_EQ(list.GetSortColumn(), -1);
    EXPECT_EQ(DataOrder(), (std::vector<uint32_t>{100, 101}));
}

// Moves carry a row's texts, colours, image and states, and they clear the sort.
TEST_F(ReportCtrlTest, RowsMoveWithTheirRecordsAndStates) {
    Fill({{"Initial", "", ""}, {"Progress I", "", ""}, {"Progress II", "", ""}, {"Final", "", ""}});
    list.SetImageList({QPixmap(8, 8)});
    list.SetCellBackColor(0, 2, CColorRef(0x800080), false);
    list.SetCellImage(0, 0, 0);
    list.SetRowCheck(0, true);
    list.clearSelection();
    list.ApplyRowStateFlags(0, REPORT_ROW_SELECTED | REPORT_ROW_FOCUSED);
    list.ApplyRowStateFlags(2, REPORT_ROW_SELECTED);

    // Moving the top row up returns 0 and changes nothing.
    EXPECT_EQ(list.MoveRowUp(0, 1), 0);
    EXPECT_EQ(DataOrder(), (std::vector<uint32_t>{100, 101, 102, 103}));

    // By name, Final(103), Initial(100), Progress I(101), Progress II(102), so data 100 sits at
    // row 1 before the move.
    list.SortByColumn(0, true);
    // Ten steps down from row 1 stop at the last row, 3, and the return value is the row the
    // record ends on.
    EXPECT_EQ(list.MoveRowDown(RowOfData(100), 10), 3);
    EXPECT_EQ(list.GetSortColumn(), -1);
    EXPECT_EQ(list.GetRowData(3), 100u);
    EXPECT_EQ(list.GetCellText(3, 0), QStringLiteral("Initial"));
    EXPECT_EQ(list.GetCellBackColor(3, 2), CColorRef(0x800080));
    EXPECT_EQ(list.GetCellImage(3, 0), 0);
    EXPECT_EQ(list.GetRowStateFlags(3), REPORT_ROW_SELECTED | REPORT_ROW_CHECKED | REPORT_ROW_FOCUSED);
    // The other selected row stays selected where it went.
    EXPECT_TRUE(list.topLevelItem(RowOfData(102))->isSelected());
    EXPECT_EQ(list.CountRowsInState(REPORT_ROW_SELECTED), 2);

    // Up one step from 3 gives 2; then seven steps from 2 stop at 0.
    EXPECT_EQ(list.MoveRowUp(3, 1), 2);
    EXPECT_EQ(list.MoveRowUp(2, 7), 0);
    EXPECT_EQ(list.GetRowData(0), 100u);
    EXPECT_EQ(list.GetRowStateFlags(0), REPORT_ROW_SELECTED | REPORT_ROW_CHECKED | REPORT_ROW_FOCUSED);

    // Returns how many rows it removed.
    EXPECT_EQ(list.DeleteRows(REPORT_ROW_ALL), 4);
    EXPECT_EQ(list.CountRowsInState(REPORT_ROW_ALL), 0);
}

// A left click on the indicator toggles it, emits ReportCheckClicked with row, event type and
// button, and leaves that row as the only selected one, with the focus.
TEST_F(ReportCtrlTest, CheckBoxClickSelectsItsRowAndNotifies) {
    Fill({{"Initial", "", ""}, {"Progress I", "", ""}, {"Progress II", "", ""}});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.clearSelection();
    list.ApplyRowStateFlags(0, REPORT_ROW_SELECTED);
    list.ApplyRowStateFlags(1, REPORT_ROW_SELECTED | REPORT_ROW_FOCUSED);
    QSignalSpy clicked(&list, &CReportCtrl::ReportCheckClicked);

    // The click goes to the style's indicator centre, so it hits the box itself.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckBoxCentre(2));
    EXPECT_TRUE(list.GetRowCheck(2));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    EXPECT_EQ(clicked.at(0).at(1).value<QEvent::Type>(), QEvent::MouseButtonRelease);
    EXPECT_EQ(clicked.at(0).at(2).value<Qt::MouseButton>(), Qt::LeftButton);
    // Rows 0 and 1 were selected before the click; now only row 2 is.
    EXPECT_EQ(list.CountRowsInState(REPORT_ROW_SELECTED), 1);
    EXPECT_EQ(list.GetRowStateFlags(2), REPORT_ROW_SELECTED | REPORT_ROW_CHECKED | REPORT_ROW_FOCUSED);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckBoxCentre(2));
    EXPECT_FALSE(list.GetRowCheck(2));
    EXPECT_EQ(clicked.count(), 2);

    // A click beside the box, a right click on it and Space change nothing and say nothing.
    const QRect row0 = list.visualItemRect(list.topLevelItem(0));
    // 100 pixels right of the row's centre is inside the row but beside its box.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(row0.center().x() + 100, row0.center().y()));
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, CheckBoxCentre(0));
    list.setCurrentItem(list.topLevelItem(0));
    // Space on the current row must not toggle its check mark.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_FALSE(list.GetRowCheck(0));
    EXPECT_EQ(clicked.count(), 2);

    // Without check boxes the rows show none and clicks never notify.
    list.SetListExStyle(REPORT_EX_GRIDLINES);
    EXPECT_EQ(list.GetListExStyle(), static_cast<uint32_t>(REPORT_EX_FORCED));
    // Without the check-box style a row has no CheckStateRole data, so no box is drawn and a click
    // where it was notifies nothing.
    EXPECT_FALSE(list.topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CheckBoxCentre(0));
    EXPECT_EQ(clicked.count(), 2);
}
