// Named-colour combo box.
#include "gui/widgets/ColorPickerCB.h"

#include "core/view/NamedColors.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Draws the popup's items the same way as the selection field.
class ColorItemDelegate : public QStyledItemDelegate {
public:
    // The combo is the delegate's parent, so it is deleted with the combo, and it also paints the
    // delegate's items.
    explicit ColorItemDelegate(CColorPickerCB* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The popup row's style state (selected, focus, enabled) is passed through, so a
        // highlighted popup row looks like the focused field.
        m_combo->DrawItem(*painter, option.rect, index.row(), option.state);
    }
    // The name is written 2 pixels below the row's top: the row keeps room for its descenders.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        // E.g. a 15-pixel font gives rows at least 21 pixels high.
        return QSize(base.width(), std::max(base.height(), QFontMetrics(m_combo->font()).height() + 6));
    }

private:
    CColorPickerCB* m_combo;
};

} // namespace

CColorPickerCB::CColorPickerCB(QWidget* parent) : QComboBox(parent) {
    // Not editable and NoInsert, so items come only from FillNamedColors.
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new ColorItemDelegate(this));
    FillNamedColors();
    // Index 0 is the first row of the named colour table.
    setCurrentIndex(0);
}

void CColorPickerCB::FillNamedColors() {
    // The flag is set even when nothing was added, so later calls never duplicate items; each
    // item's data is the colour's raw value, which the other methods read back with toUInt.
    if (!m_bNamedColorsAdded) {
        for (const NamedColor& row : NamedColors)
            addItem(QString::fromLatin1(row.name), QVariant::fromValue(row.color.value));
    }
    m_bNamedColorsAdded = true;
}

void CColorPickerCB::SelectColorValue(CColorRef color) {
    // The loop does not stop at a match, so with duplicate values the last one ends up selected;
    // each change of index emits QComboBox's usual selection-change signals.
    for (int i = 0; i < count(); ++i) {
        if (CColorRef(itemData(i).toUInt()) == color)
            setCurrentIndex(i);
    }
}

CColorRef CColorPickerCB::GetCurrentColor() const {
    const int index = currentIndex();
    // An empty list has current index -1.
    if (index < 0)
        return CColorRef(0);
    return CColorRef(itemData(index).toUInt());
}

CColorRef CColorPickerCB::NamedColorAt(int index) {
    return NamedColorRow(index).color;
}

void CColorPickerCB::DrawItem(QPainter& painter, const QRect& rect, int index, QStyle::State state) const {
    const QPalette& pal = palette();
    const CColorRef windowColor = CColorRef::FromQColor(pal.color(QPalette::Active, QPalette::Base));
    const CColorRef highlight = CColorRef::FromQColor(pal.color(QPalette::Active, QPalette::Highlight));
    const CColorRef windowText = CColorRef::FromQColor(pal.color(QPalette::Active, QPalette::Text));

    painter.save();
    const int swatchWidth = rect.width() / 4;
    CColorRef textColor;
    if (state & QStyle::State_Selected) {
        // Selected text uses the bitwise complement of the normal text colour's value, drawn over
        // the highlight.
        textColor = CColorRef(~windowText.value);
        painter.fillRect(rect, highlight.ToQColor());
    } else {
        textColor = windowText;
        painter.fillRect(rect, windowColor.ToQColor());
    }
    if (state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect;
        // The focus frame is given the same fill colour as the item behind it.
        focus.backgroundColor =
            (state & QStyle::State_Selected) ? highlight.ToQColor() : windowColor.ToQColor();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    const QRect nameRect = NameRect(rect);
    // The swatch fills the first quarter of the item, 2 pixels in from its edges.
    QRect swatch = rect.adjusted(2, 2, -2, -2);
    // Example: an 80-pixel item at x 0 gives a swatch from x 2 to 19, inset 2 pixels top and
    // bottom, and its name starts at x 22; an item narrower than 12 pixels gives an invalid
    // swatch, which is skipped.
    swatch.setRight(rect.left() + swatchWidth - 1);

    // Index -1 or an index out of range leaves only the fill and any focus frame.
    if (index >= 0 && index < count()) {
        const QString name = itemText(index);
        CColorRef swatchColor(itemData(index).toUInt());
        // A disabled control draws both swatch and name in the palette's disabled text colour.
        if (!(state & QStyle::State_Enabled)) {
            swatchColor = CColorRef::FromQColor(pal.color(QPalette::Disabled, QPalette::Text));
            textColor = swatchColor;
        }
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.setPen(textColor.ToQColor());
        painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
        if (swatch.isValid()) {
            painter.fillRect(swatch, swatchColor.ToQColor());
            painter.setPen(QColor(Qt::black));
            painter.setBrush(Qt::NoBrush);
            // The outline is shrunk by one pixel because a one-pixel pen outline reaches one pixel
            // past the rectangle's right and bottom edges.
            painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        }
    }
    painter.restore();
}

QRect CColorPickerCB::NameRect(const QRect& item) {
    // The top-left corner sits 2 pixels below the item's top and 2 pixels right of the swatch
    // quarter; the rectangle runs to the item's bottom-right corner.
    return QRect(QPoint(item.left() + item.width() / 4 + 2, item.top() + 2), item.bottomRight());
}

QSize CColorPickerCB::FittingSize(QSize base) const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    // The name gets three quarters of the field less the 2 pixels after the swatch; a few pixels
    // more keep it clear of the field's frame.
    const int field = (widest + 8) * 4 / 3 + 1;
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // sizeFromContents adds the style's frame and arrow to content of that width and of the font
    // height plus 4; expandedTo keeps the larger of base and fitting in each dimension.
    const QSize fitting =
        style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(field, metrics.height() + 4), this);
    return base.expandedTo(fitting);
}

QSize CColorPickerCB::sizeHint() const {
    return FittingSize(QComboBox::sizeHint());
}

QSize CColorPickerCB::minimumSizeHint() const {
    return FittingSize(QComboBox::minimumSizeHint());
}

void CColorPickerCB::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Clearing the text and icon makes the style draw only the frame and arrow; DrawItem then
    // paints the swatch and name into the edit field's rectangle.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // The closed list shows its selection highlighted while it has the keyboard focus.
    QStyle::State state = QStyle::State_None;
    if (isEnabled())
        state |= QStyle::State_Enabled;
    if (hasFocus())
        state |= QStyle::State_Selected | QStyle::State_HasFocus;
    DrawItem(painter, field, currentIndex(), state);
}
