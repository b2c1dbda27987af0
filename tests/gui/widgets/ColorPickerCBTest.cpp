// The named-colour combo box: its fixed table, selection by value and how an item is drawn.
#include "gui/widgets/ColorPickerCB.h"

#include "core/view/NamedColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One row per combo item, in item order: the name, the RGB shown, and the stored value, whose low
// byte is red and high byte blue. So Red (255, 0, 0) is 0x0000FF and Orange (255, 102, 0) is
// 0x0066FF.
struct Expected {
    const char* name;
    int r, g, b;
    uint32_t value;
} const kTable[] = {
    {"Black", 0, 0, 0, 0x000000},          {"Blue", 0, 0, 255, 0xFF0000},
    {"Purple", 128, 0, 128, 0x800080},     {"Red", 255, 0, 0, 0x0000FF},
    {"Green", 0, 255, 0, 0x00FF00},        {"White", 255, 255, 255, 0xFFFFFF},
    {"Orange", 255, 102, 0, 0x0066FF},     {"Gold", 255, 201, 14, 0x0EC9FF},
    {"BlueGray", 112, 146, 190, 0xBE9270},
};

// Stops at the first pixel exactly equal to the colour. An empty QRect has bottom above top, so
// the loops never run and the answer is false.
bool ContainsColour(const QImage& image, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

// Past the nine items, the expected NamedColorAt values fit a wrap modulo nine: 9 gives row 0
// (Black), and 17 and -1 both give row 8 (BlueGray).
TEST(ColorPickerCB, HoldsTheNineNamedColoursWithBlackSelected) {
    CColorPickerCB combo;
    combo.FillNamedColors(); // a second fill adds nothing
    ASSERT_EQ(combo.count(), 9);
    for (int i = 0; i < 9; ++i) {
        const Expected& e = kTable[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(combo.itemText(i), QString::fromLatin1(e.name));
        EXPECT_EQ(CColorRef(combo.itemData(i).toUInt()), CColorRef(e.value));
        // Checks the byte order as well: CColorRef(0x0EC9FF) must convert to QColor(255, 201, 14).
        EXPECT_EQ(CColorRef(e.value).ToQColor(), QColor(e.r, e.g, e.b));
        EXPECT_EQ(CColorPickerCB::NamedColorAt(i), CColorRef(e.value));
    }
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.GetCurrentColor(), CColorRef(0));
    EXPECT_EQ(CColorPickerCB::NamedColorAt(9), CColorRef(0x000000));
    EXPECT_EQ(CColorPickerCB::NamedColorAt(17), CColorRef(0xBE9270));
    EXPECT_EQ(CColorPickerCB::NamedColorAt(-1), CColorRef(0xBE9270));
}

TEST(ColorPickerCB, SelectsByValue) {
    CColorPickerCB combo;
    // 0x0000FF is Red, the fourth row, hence index 3.
    combo.SelectColorValue(CColorRef(0x0000FF));
    EXPECT_EQ(combo.currentIndex(), 3);
    EXPECT_EQ(combo.GetCurrentColor(), CColorRef(0x0000FF));

    // A value found in no item leaves the earlier selection in place.
    combo.SelectColorValue(CColorRef(0x123456)); // in no item
    EXPECT_EQ(combo.currentIndex(), 3);

    // With two items of one colour the last one ends selected.
    combo.addItem(QStringLiteral("Again"), QVariant::fromValue(CColorRef(0x0EC9FF).value));
    combo.SelectColorValue(CColorRef(0x0EC9FF));
    // Gold sits at row 7 and the added copy at row 9.
    EXPECT_EQ(combo.currentIndex(), 9);

    combo.setCurrentIndex(-1);
    // With no current item the colour reads as 0, the same value as Black.
    EXPECT_EQ(combo.GetCurrentColor(), CColorRef(0));
}

// DrawItem is called straight onto an image, so exact pixels can be checked: the swatch's inside,
// its frame, the background in the far corner, and whether the name's colour appears anywhere in
// the text area.
TEST(ColorPickerCB, DrawsSwatchAndNameOnTheRightBackground) {
    CColorPickerCB combo;
    const QPalette pal = combo.palette();
    const QRect rect(0, 0, 120, 20);
    const QRect swatchArea(4, 4, 20, 12); // inside the first quarter, within the frame
    const QRect textArea(32, 2, 80, 16);
    auto draw = [&](int index, QStyle::State state) {
        QImage image(rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        combo.DrawItem(painter, rect, index, state);
        return image;
    };

    // Row 3 (Red), enabled and not selected: Base background and a name drawn in Text.
    const QImage plain = draw(3, QStyle::State_Enabled);
    EXPECT_EQ(plain.pixelColor(10, 10), QColor(255, 0, 0)); // Red swatch
    EXPECT_EQ(plain.pixelColor(2, 10), QColor(0, 0, 0));    // its black frame
    EXPECT_EQ(plain.pixelColor(118, 1), pal.color(QPalette::Base));
    EXPECT_TRUE(ContainsColour(plain, textArea, pal.color(QPalette::Text)));

    // Row 7 (Gold), selected: the background is Highlight and the name is drawn in the inverse of
    // Text, each channel 255 minus its own value, so black text becomes white.
    const QImage selected = draw(7, QStyle::State_Enabled | QStyle::State_Selected);
    EXPECT_EQ(selected.pixelColor(10, 10), QColor(255, 201, 14)); // Gold swatch
    EXPECT_EQ(selected.pixelColor(118, 1), pal.color(QPalette::Highlight));
    const QColor text = pal.color(QPalette::Text);
    EXPECT_TRUE(
        ContainsColour(selected, textArea, QColor(255 - text.red(), 255 - text.green(), 255 - text.blue())));

    // Without State_Enabled the swatch takes the disabled Text colour instead of the item's own
    // colour.
    const QImage disabled = draw(3, QStyle::State_None);
    const QColor inactive = pal.color(QPalette::Disabled, QPalette::Text);
    EXPECT_EQ(disabled.pixelColor(10, 10), inactive);
    EXPECT_FALSE(ContainsColour(disabled, swatchArea, QColor(255, 0, 0)));

    // Index -1 has no item: the swatch spot keeps the Base background and no text colour appears.
    const QImage empty = draw(-1, QStyle::State_Enabled);
    EXPECT_EQ(empty.pixelColor(10, 10), pal.color(QPalette::Base));
    EXPECT_FALSE(ContainsColour(empty, textArea, pal.color(QPalette::Text)));
}

// grab() renders the closed box through its normal paint, so the current colour's swatch must
// show. After switching from Green to Blue, no green is left.
TEST(ColorPickerCB, ClosedListAndPopupShowSwatches) {
    CColorPickerCB combo;
    combo.resize(160, 26);
    combo.SelectColorValue(CColorRef(0x00FF00));
    const QImage shot = combo.grab().toImage();
    EXPECT_TRUE(ContainsColour(shot, shot.rect(), QColor(0, 255, 0)));
    combo.SelectColorValue(CColorRef(0xFF0000));
    const QImage blue = combo.grab().toImage();
    EXPECT_TRUE(ContainsColour(blue, blue.rect(), QColor(0, 0, 255)));
    EXPECT_FALSE(ContainsColour(blue, blue.rect(), QColor(0, 255, 0)));

    // The popup's items go through the same drawing.
    QImage item(QSize(120, 20), QImage::Format_ARGB32);
    item.fill(Qt::magenta);
    QPainter painter(&item);
    QStyleOptionViewItem option;
    option.rect = item.rect();
    option.state = QStyle::State_Enabled;
    // Row 6 is Orange. Painting through the popup view's delegate must give the same swatch as
    // DrawItem.
    combo.view()->itemDelegate()->paint(&painter, option, combo.model()->index(6, 0));
    painter.end();
    EXPECT_EQ(item.pixelColor(10, 10), QColor(255, 102, 0)); // Orange
}

// A Minimum size policy beside a stretch gives the box exactly its minimum width. NameRect of the
// edit field, and of each popup row, must still be wide and tall enough for every name in the
// box's font.
TEST(ColorPickerCB, EveryNameFitsBesideItsSwatchInTheFieldAndThePopup) {
    // A layout may shrink the box to its minimum: the names must still fit there.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* combo = new CColorPickerCB;
    combo->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addWidget(combo);
    layout->addStretch(1);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(combo->width(), combo->minimumSizeHint().width());

    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics metrics(combo->font());
    for (const Expected& row : kTable) {
        const QString name = QString::fromLatin1(row.name);
        // NameRect depends only on the field, so the rect is the same for every name; only the
        // name's width changes.
        const QRect text = CColorPickerCB::NameRect(field);
        EXPECT_GE(text.width(), metrics.horizontalAdvance(name)) << row.name << " in the field";
        EXPECT_GE(text.height(), metrics.height()) << row.name << " in the field";
    }

    // The popup is waited for until exposed, so that its rows have been laid out before visualRect
    // is read.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    for (int i = 0; i < combo->count(); ++i) {
        const QRect text = CColorPickerCB::NameRect(view->visualRect(combo->model()->index(i, 0)));
        EXPECT_GE(text.width(), metrics.horizontalAdvance(combo->itemText(i))) << i << " in the popup";
        EXPECT_GE(text.height(), metrics.height()) << i << " in the popup";
    }
    combo->hidePopup();
}
