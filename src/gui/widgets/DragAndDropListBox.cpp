// Drag-to-reorder list: press, drag with the marker, auto-scroll at the edges, drop.
#include "gui/widgets/DragAndDropListBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// The slowest scroll step; it gets faster the farther the pointer is from the list.
constexpr int kSlowestScrollMs = 250;

} // namespace

CDragAndDropListBox::CDragAndDropListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // Reordering is ours: no built-in drag and drop and no built-in scrolling while dragging.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDragEnabled(false);
    setAutoScroll(false);
    // One scroll step moves the top index by one item.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(&m_scrollDownTimer, &QTimer::timeout, this, [this] { OnTimer(kScrollDownTimer); });
    connect(&m_scrollUpTimer, &QTimer::timeout, this, [this] { OnTimer(kScrollUpTimer); });
}

CDragAndDropListBox::~CDragAndDropListBox() = default;

int CDragAndDropListBox::GetActiveScrollTimer() const {
    if (m_scrollDownTimer.isActive())
        return kScrollDownTimer;
    if (m_scrollUpTimer.isActive())
        return kScrollUpTimer;
    return 0;
}

int CDragAndDropListBox::GetTopIndex() const {
    return verticalScrollBar()->value();
}

void CDragAndDropListBox::SetTopIndex(int index) {
    verticalScrollBar()->setValue(index);
}

void CDragAndDropListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    StopScrollTimers();
    m_nDragSource = -1;
    m_nDropTarget = -1;
    m_bDragging = false;
    m_bMarkerShown = false;
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (index.isValid() && viewport()->rect().contains(point)) {
        m_nDragSource = index.row();
        setCurrentRow(m_nDragSource);
    }
}

void CDragAndDropListBox::mouseMoveEvent(QMouseEvent* event) {
    QListWidget::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_bMoved = true;
    // The press grabbed the mouse implicitly; moves keep coming while the button is held.
    if (m_nDragSource >= 0 && !m_bDragging)
        m_bDragging = true;

    const QPoint point = event->position().toPoint();
    const QRect client = viewport()->rect();
    if (!client.contains(point)) {
        AutoScroll(point, client); // the marker stays where it is
        return;
    }
    StopScrollTimers();
    const QModelIndex index = indexAt(point);
    const int item = index.isValid() ? index.row() : -1; // -1: below the last item
    if (item != m_nDropTarget || !m_bMarkerShown)
        DrawDropMarker(item);
}

void CDragAndDropListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        StopScrollTimers();
        const bool wasDragging = m_nDragSource >= 0 && m_bDragging;
        m_bDragging = false;
        m_bMarkerShown = false;
        if (wasDragging && viewport()->rect().contains(event->position().toPoint()))
            DropItem();
        // A release outside the list cancels the drag; the repaint removes the marker in every case.
        viewport()->repaint();
        m_nDragSource = -1;
        m_nDropTarget = -1;
    }
    QListWidget::mouseReleaseEvent(event);
}

void CDragAndDropListBox::OnTimer(int timerId) {
    if (timerId != kScrollDownTimer && timerId != kScrollUpTimer)
        return;
    // The marker stays on an item of the list or below the last one, so a drop always has a place.
    const int n = count();
    int target = m_nDropTarget;
    if (timerId == kScrollDownTimer) {
        if (target >= 0)
            target = target + 1 < n ? target + 1 : -1;
        SetTopIndex(GetTopIndex() + 1);
    } else {
        if (target < 0)
            target = n - 1;
        else if (target > 0)
            --target;
        SetTopIndex(GetTopIndex() - 1);
    }
    DrawDropMarker(target);
}

void CDragAndDropListBox::AutoScroll(const QPoint& point, const QRect& clientRect) {
    int distance = 0;
    QTimer* timer = nullptr;
    int timerId = 0;
    if (point.y() > clientRect.height()) {
        distance = point.y() - clientRect.height();
        timer = &m_scrollDownTimer;
        timerId = kScrollDownTimer;
    } else if (point.y() < 0) {
        distance = -point.y();
        timer = &m_scrollUpTimer;
        timerId = kScrollUpTimer;
    } else {
        StopScrollTimers();
        return;
    }
    const int interval = kSlowestScrollMs / (distance / ItemHeight() + 1);
    // Going on in the same direction at the same speed leaves the running timer alone.
    if (interval == m_nScrollInterval && timer->isActive())
        return;
    StopScrollTimers();
    m_nScrollInterval = interval;
    timer->start(interval);
    OnTimer(timerId);
}

void CDragAndDropListBox::DrawDropMarker(int newTarget) {
    const QLine oldLine = MarkerLine(m_nDropTarget);
    m_nDropTarget = newTarget;
    m_bMarkerShown = true;
    const QLine newLine = MarkerLine(m_nDropTarget);
    for (const QLine& line : {oldLine, newLine}) {
        if (!line.isNull())
            viewport()->update(QRect(line.p1(), line.p2()).normalized().adjusted(-2, -2, 2, 2));
    }
}

QLine CDragAndDropListBox::MarkerLine(int target) const {
    if (target == m_nDragSource && target >= 0)
        return {}; // no marker at the dragged item's own place
    const QRect client = viewport()->rect();
    if (target >= 0) {
        if (target >= count())
            return {};
        const QRect r = visualItemRect(item(target));
        if (!client.contains(r.topLeft()))
            return {};
        return {r.left(), r.top() + 1, r.right(), r.top() + 1};
    }
    if (count() == 0)
        return {};
    const QRect last = visualItemRect(item(count() - 1));
    const int y = last.bottom() + 1;
    if (!client.contains(QPoint(0, y)))
        return {};
    return {last.left(), y, last.right(), y};
}

void CDragAndDropListBox::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!m_bMarkerShown)
        return;
    const QLine line = MarkerLine(m_nDropTarget);
    if (line.isNull())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(QColor(255, 0, 0), 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(line);
}

void CDragAndDropListBox::DropItem() {
    const int n = count();
    if (m_nDragSource < 0 || m_nDragSource >= n)
        return;
    const int source = m_nDragSource;
    const int target = m_nDropTarget < n ? m_nDropTarget : -1; // a target past the end appends
    const int top = GetTopIndex();
    setUpdatesEnabled(false);
    // The item keeps its text and data as it moves; source before target lands just above the target.
    if (target >= 0 && source < target) {
        QListWidgetItem* moved = takeItem(source);
        insertItem(target - 1, moved);
        setCurrentRow(target - 1);
    } else if (target < 0 || target < source) {
        QListWidgetItem* moved = takeItem(source);
        const int at = target < 0 ? count() : target;
        insertItem(at, moved);
        setCurrentRow(at);
    }
    SetTopIndex(top);
    setUpdatesEnabled(true);
    viewport()->repaint();
    emit selChange();
}

void CDragAndDropListBox::StopScrollTimers() {
    m_scrollDownTimer.stop();
    m_scrollUpTimer.stop();
    m_nScrollInterval = 0;
}

int CDragAndDropListBox::ItemHeight() const {
    const int h = count() > 0 ? visualItemRect(item(0)).height() : fontMetrics().height();
    return h > 0 ? h : 1;
}
