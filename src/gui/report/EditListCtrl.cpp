// Editable number list: cell selection by click, the in-place editor over the cell, and the
// drawing of every cell with the selected cell highlighted.
#include "gui/report/EditListCtrl.h"

#include "gui/report/ItemEdit.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Width given to an empty text, so the selected empty cell still shows a mark to click.
constexpr int kEmptyTextWidth = 41;
// Offsets from the cell's left edge: the focus rectangle, the text, the editor.
constexpr int kFocusLeft = 4;
constexpr int kFocusExtra = 10;
constexpr int kTextLeft = 6;
constexpr int kEditorLeft = 4;

bool IsEditableColumn(int column) {
    return column == CEditListCtrl::kFirstEditableColumn || column == CEditListCtrl::kSecondEditableColumn;
}

} // namespace

// Hands the drawing of every cell to the list.
class CEditListCtrl::CCellDelegate : public QStyledItemDelegate {
public:
    explicit CCellDelegate(CEditListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        m_list->DrawCell(painter, option, index);
    }

private:
    CEditListCtrl* m_list;
};

CEditListCtrl::CEditListCtrl(QWidget* parent) : QTableWidget(parent) {
    // A click makes the row current but shows no row highlight: the clicked row would hide the
    // highlighted cell, which is the only selection the user sees.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Editing goes only through the selected cell and our own editor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    setItemDelegate(new CCellDelegate(this));

    m_pEditor = new CItemEdit(viewport());
    m_pEditor->hide();
    connect(m_pEditor, &CItemEdit::commitRequested, this, [this] { EndLabelEdit(false); });
    connect(m_pEditor, &CItemEdit::cancelRequested, this, [this] { EndLabelEdit(true); });
    connect(m_pEditor, &CItemEdit::focusLost, this, [this] {
        if (IsEditing())
            EndLabelEdit(false);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceEditor(); });
}

CEditListCtrl::~CEditListCtrl() = default;

int CEditListCtrl::InsertColumn(int column, const QString& heading, int width) {
    column = std::clamp(column, 0, columnCount());
    insertColumn(column);
    setHorizontalHeaderItem(column, new QTableWidgetItem(heading));
    setColumnWidth(column, width);
    return column;
}

int CEditListCtrl::InsertItem(int row, const QString& text) {
    row = std::clamp(row, 0, rowCount());
    insertRow(row);
    setItem(row, 0, new QTableWidgetItem(text));
    return row;
}

void CEditListCtrl::SetItemText(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (QTableWidgetItem* cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

QString CEditListCtrl::GetItemText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void CEditListCtrl::DeleteAllItems() {
    if (IsEditing())
        EndLabelEdit(true);
    setRowCount(0);
}

void CEditListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    m_bFocus = true;
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (!hit.isValid()) {
        if (!IsEditing())
            m_bHighlight = false;
        QTableWidget::mousePressEvent(event);
        return;
    }
    QTableWidget::mousePressEvent(event); // makes the row current
    if (m_bHighlight && hit.row() == m_nSelectedRow && hit.column() == m_nSelectedColumn) {
        EditLabel(hit.row()); // second click on the selected cell
        return;
    }
    if (IsEditableColumn(hit.column())) {
        m_nSelectedRow = hit.row();
        m_nSelectedColumn = hit.column();
        m_bHighlight = true;
    } else {
        m_bHighlight = false;
    }
    viewport()->update();
}

void CEditListCtrl::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_bHighlight && m_nSelectedRow >= 0 && m_nSelectedColumn >= 0 && !IsEditing()) {
        EditLabel(m_nSelectedRow);
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void CEditListCtrl::EditLabel(int row) {
    if (m_nSelectedColumn < 0 || row < 0 || row >= rowCount() || IsEditing())
        return;
    m_nEditRow = row;
    m_pEditor->BeginEdit(GetItemText(row, m_nSelectedColumn));
    PlaceEditor();
    m_bEdited = true;
    m_pEditor->show();
    m_pEditor->setFocus(Qt::OtherFocusReason);
}

void CEditListCtrl::EndLabelEdit(bool cancelled) {
    if (IsEditing()) {
        const int row = m_nEditRow;
        m_nEditRow = -1; // first, so the focus leaving the hidden editor does not end it twice
        if (!cancelled && m_nSelectedColumn >= 0)
            SetItemText(row, m_nSelectedColumn, m_pEditor->text());
        // Ended from the keyboard: the list takes the focus back from the editor.
        if (m_pEditor->hasFocus())
            setFocus(Qt::OtherFocusReason);
        m_pEditor->hide();
    }
    if (!IsCursorOnControl()) {
        m_nSelectedRow = -1;
        m_nSelectedColumn = -1;
        m_bFocus = false;
        m_bHighlight = false;
    }
    viewport()->update();
}

void CEditListCtrl::PlaceEditor() {
    if (!IsEditing())
        return;
    const QRect cell = visualRect(model()->index(m_nEditRow, m_nSelectedColumn));
    // The editor runs to the cell's right edge, so no old text shows beside it.
    const int left = cell.left() + kEditorLeft;
    m_pEditor->SetEditorLeft(left);
    m_pEditor->setGeometry(left, cell.top(), std::max(1, cell.right() + 1 - left), cell.height());
}

void CEditListCtrl::scrollContentsBy(int dx, int dy) {
    QTableWidget::scrollContentsBy(dx, dy);
    PlaceEditor();
}

void CEditListCtrl::focusInEvent(QFocusEvent* event) {
    // The item view's own focus handling would make a current row of its own; the list only repaints.
    QWidget::focusInEvent(event);
}

void CEditListCtrl::focusOutEvent(QFocusEvent* event) {
    QTableWidget::focusOutEvent(event);
    // Focus going to our editor, or a click that stays on the control, keeps the selection.
    if (QApplication::focusWidget() == m_pEditor || IsCursorOnControl())
        return;
    if (QApplication::focusWidget() != nullptr)
        DropSelection();
}

void CEditListCtrl::DropSelection() {
    m_nSelectedRow = -1;
    m_nSelectedColumn = -1;
    m_bFocus = false;
    m_bHighlight = false;
    viewport()->update();
}

bool CEditListCtrl::IsCursorOnControl() const {
    return QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos());
}

void CEditListCtrl::DrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    QRect label = option.rect;
    const QFontMetrics metrics(option.font);
    const int textWidth = text.isEmpty() ? kEmptyTextWidth : metrics.horizontalAdvance(text);
    const int focusLeft = label.left() + kFocusLeft;
    const int focusRight = std::min(label.left() + kFocusExtra + textWidth, label.left() + label.width());
    const QRect focusRect(focusLeft, label.top(), focusRight - focusLeft, label.height());

    painter->save();
    painter->setFont(option.font);
    QColor textColor = option.palette.color(QPalette::Text);
    if (m_bFocus && index.row() == m_nSelectedRow && index.column() == m_nSelectedColumn &&
        focusRect.width() > 0) {
        if (m_bHighlight) {
            textColor = option.palette.color(QPalette::HighlightedText);
            painter->fillRect(focusRect, option.palette.color(QPalette::Highlight));
        }
        painter->setPen(QPen(textColor, 1, Qt::DotLine));
        painter->drawRect(focusRect.adjusted(0, 0, -1, -1));
    }
    label.setLeft(label.left() + kTextLeft);
    painter->setPen(textColor);
    painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(text, Qt::ElideRight, label.width()));
    painter->restore();
}
