// Report list control.
#include "gui/widgets/ReportCtrl.h"

#include "core/report/ReportSort.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Where a cell keeps its image index.
constexpr int kImageRole = Qt::UserRole + 1;

// What sorting takes from a row before the rows are rewritten in their new order: the row itself
// (texts, images, check state and record travel with it) and the states kept by the view.
struct ReportRowSnapshot {
    // The row's item is taken out and reinserted unchanged, so its record, texts, images and check
    // state go with it.
    QTreeWidgetItem* item;
    // Selection, check and focus bits from GetRowStateFlags, read before the item leaves the list
    // and applied again at its new row.
    int flags;
};

} // namespace

// One row of the list. It owns the row's record and reads cell colours, alignment, images and the
// check box through it and through the list it belongs to.
class CReportRowItem : public QTreeWidgetItem {
public:
    // The record is moved in; InsertRow passes one from NewRecord with one colour slot per current
    // column.
    explicit CReportRowItem(ReportRowRecord record)
        : QTreeWidgetItem(UserType), m_record(std::move(record)) {}

    // The reference lives inside the item, so it stays usable only while the item exists;
    // DeleteRows and clear() delete items.
    ReportRowRecord& Record() { return m_record; }

    QVariant data(int column, int role) const override {
        // Null while the item is in no CReportCtrl; alignment, check box and image then report
        // nothing.
        const auto* owner = qobject_cast<const CReportCtrl*>(treeWidget());
        const auto cell = static_cast<size_t>(column);
        switch (role) {
        case Qt::ForegroundRole:
            // An empty colour slot yields no brush, so the view falls back to its palette for that
            // cell.
            if (column >= 0 && cell < m_record.textColors.size() && m_record.textColors[cell])
                return QBrush(m_record.textColors[cell]->ToQColor());
            return QVariant();
        case Qt::BackgroundRole:
            if (column >= 0 && cell < m_record.backColors.size() && m_record.backColors[cell])
                return QBrush(m_record.backColors[cell]->ToQColor());
            return QVariant();
        case Qt::TextAlignmentRole:
            // The stored format holds only horizontal bits; vertical centring is added here, e.g.
            // AlignRight is returned as AlignRight | AlignVCenter.
            if (owner && column >= 0 && cell < owner->m_columnFormats.size())
                return static_cast<int>(owner->m_columnFormats[cell] | Qt::AlignVCenter);
            return QVariant();
        case Qt::CheckStateRole: {
            // The box exists only in column 0 and only while REPORT_EX_CHECKBOXES is set; without
            // a CheckStateRole value the view draws no box.
            if (column != 0 || !owner || !(owner->m_exStyle & REPORT_EX_CHECKBOXES))
                return QVariant();
            const QVariant state = QTreeWidgetItem::data(column, role);
            // A row that never had a state set shows an unchecked box rather than none.
            return state.isValid() ? state : QVariant(static_cast<int>(Qt::Unchecked));
        }
        case Qt::DecorationRole: {
            // Cells keep only an index; it is resolved against the owner's image list on each
            // paint, and an index outside that list shows no picture.
            const QVariant image = QTreeWidgetItem::data(column, kImageRole);
            if (owner && image.isValid()) {
                if (const QPixmap* pixmap = owner->ImageAt(image.toInt()))
                    return *pixmap;
            }
            return QVariant();
        }
        default:
            return QTreeWidgetItem::data(column, role);
        }
    }

private:
    ReportRowRecord m_record;
};

CReportCtrl::CReportCtrl(QWidget* parent) : QTreeWidget(parent) {
    // Always a flat report: no tree decoration, no in-place label editing, whole rows selected.
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    // Header clicks drive sorting through OnColumnClick.
    connect(header(), &QHeaderView::sectionClicked, this, &CReportCtrl::OnColumnClick);
}

CReportCtrl::~CReportCtrl() = default;

uint32_t CReportCtrl::SetListExStyle(uint32_t exStyle) {
    const uint32_t previous = m_exStyle;
    // REPORT_EX_FORCED is ORed into whatever the caller passes, so it cannot be switched off.
    m_exStyle = exStyle | REPORT_EX_FORCED;
    // Only a change of the check-box bit alters the row content, so only then is the layout
    // redone; e.g. previous 0x1, new 0x5 differ in bit 0x4 only.
    if ((previous ^ m_exStyle) & REPORT_EX_CHECKBOXES)
        doItemsLayout();
    viewport()->update();
    return previous;
}

int CReportCtrl::AddColumn(int column, const QString& heading, Qt::Alignment format, int width,
                           int /*subItem*/) {
    if (column < 0)
        return -1;
    const int last = columnCount();
    // A column past the end is appended: with 3 columns, AddColumn(7, ...) inserts at 3 and
    // returns 3.
    column = std::min(column, last);
    // The tree widget only appends columns whole: append one, then shift headings, widths, texts
    // and images right of the new column by one. The check box stays with column 0.
    setColumnCount(last + 1);
    QTreeWidgetItem* head = headerItem();
    // Walking from the last column down copies each cell before it is overwritten: inserting at 1
    // into A B C gives c=3 ← C, c=2 ← B, then column 1 is cleared.
    for (int c = last; c > column; --c) {
        head->setText(c, head->text(c - 1));
        head->setData(c, Qt::TextAlignmentRole, head->data(c - 1, Qt::TextAlignmentRole));
        setColumnWidth(c, columnWidth(c - 1));
        for (int row = 0; row < topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = topLevelItem(row);
            item->setText(c, item->text(c - 1));
            item->setData(c, kImageRole, item->data(c - 1, kImageRole));
        }
    }
    // The new column starts empty in every existing row.
    for (int row = 0; row < topLevelItemCount(); ++row) {
        topLevelItem(row)->setText(column, QString());
        topLevelItem(row)->setData(column, kImageRole, QVariant());
    }
    head->setText(column, heading);
    head->setTextAlignment(column, format | Qt::AlignVCenter);
    // Kept at the same index as the column so m_columnFormats stays parallel to the columns that
    // data() reads it for.
    m_columnFormats.insert(m_columnFormats.begin() + column, format & Qt::AlignHorizontal_Mask);
    // A negative width leaves the width the column previously at that index had, or the default
    // when the column was appended.
    if (width >= 0)
        setColumnWidth(column, width);
    // Each row's colour vectors get a slot at the same index, keeping them one per column.
    UpdateRecordsForColumn(column);
    return column;
}

int CReportCtrl::InsertRow(int row, const QString& text) {
    // Any insertion forgets the sort, so the next header click on any column sorts ascending.
    ResetSortState();
    // A row needs a column to hold its text and a record with one cell per column.
    if (row < 0 || columnCount() == 0)
        return -1;
    // A row past the end is appended.
    row = std::min(row, topLevelItemCount());
    auto* item = new CReportRowItem(NewRecord());
    // Checkable and selectable but not editable, matching the NoEditTriggers view.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setText(0, text);
    insertTopLevelItem(row, item);
    return row;
}

bool CReportCtrl::SetCellText(int row, int column, const QString& text) {
    // The sort is forgotten before the arguments are checked, so even a rejected change resets it.
    ResetSortState();
    if (!IsValidRow(row) || !IsValidColumn(column))
        return false;
    topLevelItem(row)->setText(column, text);
    return true;
}

QString CReportCtrl::GetCellText(int row, int column) const {
    if (!IsValidRow(row) || !IsValidColumn(column))
        return QString();
    return topLevelItem(row)->text(column);
}

uint32_t CReportCtrl::GetRowData(int row) const {
    const ReportRowRecord* record = RecordOf(row);
    // Zero is returned both for a missing row and for a row whose stored value is zero.
    return record ? record->data : 0;
}

bool CReportCtrl::SetRowData(int row, uint32_t data) {
    ReportRowRecord* record = RecordOf(row);
    if (!record)
        return false;
    record->data = data;
    return true;
}

bool CReportCtrl::SetRowCheck(int row, bool checked) {
    if (!IsValidRow(row))
        return false;
    // The state is stored even while the check-box style is off, but it is shown and read back
    // only while that style is on.
    topLevelItem(row)->setData(0, Qt::CheckStateRole,
                               static_cast<int>(checked ? Qt::Checked : Qt::Unchecked));
    return true;
}

bool CReportCtrl::GetRowCheck(int row) const {
    if (!IsValidRow(row))
        return false;
    // With the check-box style off, data() gives an invalid variant whose toInt() is 0
    // (Unchecked), so every row reads unchecked.
    return topLevelItem(row)->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void CReportCtrl::SetCellBackColor(int row, int column, ReportColor color, bool redraw) {
    ReportRowRecord* record = RecordOf(row);
    if (!record || !IsValidColumn(column))
        return;
    // std::nullopt empties the slot so the cell uses the palette colour; redraw repaints at once
    // instead of waiting for the next update.
    record->backColors[static_cast<size_t>(column)] = color;
    if (redraw)
        viewport()->repaint();
}

ReportColor CReportCtrl::GetCellBackColor(int row, int column) const {
    const ReportRowRecord* record = RecordOf(row);
    if (!record || !IsValidColumn(column))
        return std::nullopt;
    // An invalid row or column returns std::nullopt, the same as an empty slot.
    return record->backColors[static_cast<size_t>(column)];
}

void CReportCtrl::SetCellTextColor(int row, int column, ReportColor color, bool redraw) {
    ReportRowRecord* record = RecordOf(row);
    if (!record || !IsValidColumn(column))
        return;
    record->textColors[static_cast<size_t>(column)] = color;
    if (redraw)
        viewport()->repaint();
}

ReportColor CReportCtrl::GetCellTextColor(int row, int column) const {
    const ReportRowRecord* record = RecordOf(row);
    if (!record || !IsValidColumn(column))
        return std::nullopt;
    return record->textColors[static_cast<size_t>(column)];
}

void CReportCtrl::SetImageList(const std::vector<QPixmap>& images) {
    // Rows keep only indices, so replacing the list changes the pictures without touching any row.
    m_images = images;
    viewport()->update();
}

bool CReportCtrl::SetCellImage(int row, int column, int image) {
    if (!IsValidRow(row) || !IsValidColumn(column))
        return false;
    // Any integer is stored; one outside the image list simply shows nothing.
    topLevelItem(row)->setData(column, kImageRole, image);
    return true;
}

int CReportCtrl::GetCellImage(int row, int column) const {
    if (!IsValidRow(row) || !IsValidColumn(column))
        return -1;
    const QVariant image = topLevelItem(row)->data(column, kImageRole);
    return image.isValid() ? image.toInt() : -1;
}

int CReportCtrl::CountRowsInState(int state) const {
    // REPORT_ROW_ALL ignores every other bit; otherwise a row must carry all requested bits, e.g.
    // SELECTED | CHECKED counts rows both selected and checked, and state 0 matches every row.
    if (state & REPORT_ROW_ALL)
        return topLevelItemCount();
    int count = 0;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if ((GetRowStateFlags(row) & state) == state)
            ++count;
    }
    return count;
}

int CReportCtrl::DeleteRows(int state) {
    setUpdatesEnabled(false);
    int deleted = 0;
    if (state & REPORT_ROW_ALL) {
        deleted = topLevelItemCount();
        clear();
    } else {
        // Walking from the bottom keeps the indices of rows not yet checked from shifting when a
        // row is removed.
        for (int row = topLevelItemCount() - 1; row >= 0; --row) {
            if ((GetRowStateFlags(row) & state) == state) {
                // Deleting the taken item also destroys its record.
                delete takeTopLevelItem(row);
                ++deleted;
            }
        }
    }
    setUpdatesEnabled(true);
    return deleted;
}

int CReportCtrl::MoveRowUp(int row, int count) {
    // MoveRowTo clamps the target, so moving past the top stops at row 0.
    return MoveRowTo(row, row - count);
}

int CReportCtrl::MoveRowDown(int row, int count) {
    return MoveRowTo(row, row + count);
}

int CReportCtrl::MoveRowTo(int row, int target) {
    if (!IsValidRow(row))
        return -1;
    // E.g. with 5 rows, MoveRowDown(3, 4) asks for row 7 and lands on row 4.
    target = std::clamp(target, 0, topLevelItemCount() - 1);
    if (target == row)
        return row;
    ResetSortState();
    // Taking the item out loses its selection and focus, so they are read first and reapplied at
    // the target.
    const int flags = GetRowStateFlags(row);
    QTreeWidgetItem* item = takeTopLevelItem(row);
    insertTopLevelItem(target, item);
    ApplyRowStateFlags(target, flags);
    return target;
}

void CReportCtrl::SortByColumn(int column, bool ascending) {
    // Sorting is possible only while the header is clickable, so turning header clicks off also
    // disables SortByColumn.
    if (!IsValidColumn(column) || !IsSortable())
        return;
    // Remembered so the next click on the same header reverses the direction.
    m_sortColumn = column;
    m_sortAscending = ascending;
    // An empty list gives SortRange(0, -1), which returns at once.
    SortRange(0, topLevelItemCount() - 1);
    emit ReportSorted(column, ascending);
}

int CReportCtrl::GetRowStateFlags(int row) const {
    if (!IsValidRow(row))
        return 0;
    QTreeWidgetItem* item = topLevelItem(row);
    // Each of the three pairs contributes exactly one bit; an invalid row gives 0.
    int flags = item->isSelected() ? REPORT_ROW_SELECTED : REPORT_ROW_UNSELECTED;
    flags |= GetRowCheck(row) ? REPORT_ROW_CHECKED : REPORT_ROW_UNCHECKED;
    flags |= currentItem() == item ? REPORT_ROW_FOCUSED : REPORT_ROW_UNFOCUSED;
    return flags;
}

void CReportCtrl::ApplyRowStateFlags(int row, int flags) {
    if (!IsValidRow(row))
        return;
    QTreeWidgetItem* item = topLevelItem(row);
    const QModelIndex index = indexFromItem(item);
    // Each set bit is applied on its own, so a value from GetRowStateFlags restores exactly the
    // state it was read from.
    if (flags & REPORT_ROW_SELECTED)
        selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (flags & REPORT_ROW_UNSELECTED)
        selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    if (flags & REPORT_ROW_CHECKED)
        SetRowCheck(row, true);
    if (flags & REPORT_ROW_UNCHECKED)
        SetRowCheck(row, false);
    if (flags & REPORT_ROW_FOCUSED)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    // Focus is cleared only when this row holds it, leaving another row's focus alone.
    if ((flags & REPORT_ROW_UNFOCUSED) && currentItem() == item)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void CReportCtrl::mousePressEvent(QMouseEvent* event) {
    HandleMouseButton(event, [&] { QTreeWidget::mousePressEvent(event); });
}

void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    HandleMouseButton(event, [&] { QTreeWidget::mouseDoubleClickEvent(event); });
}

void CReportCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // Item views change a check box when the button goes up.
    HandleMouseButton(event, [&] { QTreeWidget::mouseReleaseEvent(event); });
}

void CReportCtrl::keyPressEvent(QKeyEvent* event) {
    // The keyboard never toggles a check box: only a click does, and a click selects its row.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CReportCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // Grid lines are drawn over the default row painting: one along the row's bottom and one at
    // each column's right edge.
    QTreeWidget::drawRow(painter, option, index);
    if (!(m_exStyle & REPORT_EX_GRIDLINES))
        return;
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    const QRect& r = option.rect;
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    for (int column = 0; column < columnCount(); ++column) {
        // The viewport position plus width minus one is the last pixel of the column, so the line
        // stays inside it.
        const int x = columnViewportPosition(column) + columnWidth(column) - 1;
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
}

void CReportCtrl::OnColumnClick(int column) {
    // The same header toggles the direction; a different one starts ascending, e.g. clicking
    // column 2 twice gives ascending, then descending.
    SortByColumn(column, column == m_sortColumn ? !m_sortAscending : true);
}

bool CReportCtrl::IsSortable() const {
    return header()->sectionsClickable();
}

void CReportCtrl::ResetSortState() {
    m_sortColumn = -1;
    m_sortAscending = true;
}

void CReportCtrl::SortRange(int first, int last) {
    // Fewer than two rows or an end outside the list leaves the rows as they are.
    if (first >= last || !IsValidRow(first) || !IsValidRow(last))
        return;
    // Sort row numbers first, comparing the texts where they stand, then move every row once.
    std::vector<int> order;
    for (int row = first; row <= last; ++row)
        order.push_back(row);
    // Only the index vector is sorted; afterwards order[k] is the original row that goes to
    // position first + k, and the comparator reads rows where they still stand.
    QuickSortReportRows(order, 0, static_cast<int>(order.size()) - 1, m_sortAscending,
                        [this](int a, int b) { return CompareCells(a, b); });

    std::vector<ReportRowSnapshot> snapshots;
    snapshots.reserve(order.size());
    // Every snapshot is taken before any item leaves, while the row numbers in order are still
    // valid.
    for (int row : order)
        snapshots.push_back({topLevelItem(row), GetRowStateFlags(row)});
    // Taking from the bottom keeps the remaining indices valid; the items are not deleted, since
    // the snapshots still hold them.
    for (int row = last; row >= first; --row)
        takeTopLevelItem(row);
    QList<QTreeWidgetItem*> items;
    for (const ReportRowSnapshot& s : snapshots)
        items.append(s.item);
    // All rows return as one block in sorted order, starting where the range began.
    insertTopLevelItems(first, items);
    for (size_t k = 0; k < snapshots.size(); ++k)
        ApplyRowStateFlags(first + static_cast<int>(k), snapshots[k].flags);
}

int CReportCtrl::CompareCells(int rowA, int rowB) const {
    // Compares by the column SortByColumn stored, so it is meaningful only during a sort.
    return CompareReportCells(GetCellText(rowA, m_sortColumn), GetCellText(rowB, m_sortColumn));
}

void CReportCtrl::HandleMouseButton(QMouseEvent* event, const std::function<void()>& defaultHandling) {
    const QModelIndex hit = indexAt(event->position().toPoint());
    // A miss or a child index gives row -1, for which GetRowCheck reads false both times, so
    // nothing is reported.
    const int row = hit.isValid() && !hit.parent().isValid() ? hit.row() : -1;
    const bool before = GetRowCheck(row);
    // The check state is compared around the default handling because the view changes it inside
    // the handler, on release.
    defaultHandling();
    const bool after = GetRowCheck(row);
    HandleCheckClick(row, before, after, event->type(), event->button());
}

void CReportCtrl::HandleCheckClick(int row, bool before, bool after, QEvent::Type mouseEvent,
                                   Qt::MouseButton button) {
    if (!IsValidRow(row) || before == after)
        return;
    const QModelIndex index = indexFromItem(topLevelItem(row));
    // A click that toggled a box makes its row current and the only selected row before the signal
    // goes out.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit ReportCheckClicked(row, mouseEvent, button);
}

ReportRowRecord* CReportCtrl::RecordOf(int row) const {
    if (!IsValidRow(row))
        return nullptr;
    // An item of another type has no record, so callers get nullptr and leave it untouched.
    auto* item = dynamic_cast<CReportRowItem*>(topLevelItem(row));
    return item ? &item->Record() : nullptr;
}

ReportRowRecord CReportCtrl::NewRecord() const {
    ReportRowRecord record;
    const auto columns = static_cast<size_t>(columnCount());
    // Each slot starts with the palette's Text and Base colours, not empty, so new cells carry
    // explicit colours.
    record.textColors.assign(columns, CColorRef::FromQColor(palette().color(QPalette::Text)));
    record.backColors.assign(columns, CColorRef::FromQColor(palette().color(QPalette::Base)));
    return record;
}

void CReportCtrl::UpdateRecordsForColumn(int column) {
    const ReportColor text = CColorRef::FromQColor(palette().color(QPalette::Text));
    const ReportColor back = CColorRef::FromQColor(palette().color(QPalette::Base));
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (ReportRowRecord* record = RecordOf(row)) {
            // Inserted at the new column's index after AddColumn has shifted the cells, so every
            // colour vector matches the columns again.
            record->textColors.insert(record->textColors.begin() + column, text);
            record->backColors.insert(record->backColors.begin() + column, back);
        }
    }
}

const QPixmap* CReportCtrl::ImageAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_images.size())
        return nullptr;
    // The pointer points into m_images and stays valid only until SetImageList replaces the list.
    return &m_images[static_cast<size_t>(index)];
}
