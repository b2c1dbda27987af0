// A single-selection list whose items the user reorders by dragging one with the left button: a red
// line marks where it will land, and the list scrolls by itself while the pointer is held above or
// below it. Every drop ends with selChange(), so a dialog learns of the new order without a handler
// of its own.
#pragma once

#include <QListWidget>
#include <QTimer>

class CDragAndDropListBox : public QListWidget {
    Q_OBJECT
public:
    // Ids of the two scroll timers.
    static constexpr int kScrollDownTimer = 100;
    static constexpr int kScrollUpTimer = 101;

    explicit CDragAndDropListBox(QWidget* parent = nullptr);
    ~CDragAndDropListBox() override;

    // One scroll step of a timer: moves the marker one item down (100) or up (101) and scrolls the
    // list by one item the same way.
    void OnTimer(int timerId);
    // Starts, retunes or stops the scroll timer for a pointer outside the list (client coordinates).
    void AutoScroll(const QPoint& point, const QRect& clientRect);
    // Moves the marker to a new target: an item index, or -1 for below the last item.
    void DrawDropMarker(int newTarget);
    // Moves the dragged item to the drop target, selects it and notifies.
    void DropItem();

    int GetDragSource() const { return m_nDragSource; }
    int GetDropTarget() const { return m_nDropTarget; }
    bool IsDragging() const { return m_bDragging; }
    int GetScrollInterval() const { return m_nScrollInterval; }
    // The id of the running scroll timer, 0 when none runs.
    int GetActiveScrollTimer() const;
    int GetTopIndex() const;
    void SetTopIndex(int index);

    // Set whenever the mouse moves over the list with the left button held; the owner clears it.
    bool m_bMoved = false;

signals:
    // The selection-change notification sent after every drop, also when nothing moved.
    void selChange();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void StopScrollTimers();
    int ItemHeight() const;
    // The marker line of a target, or an empty line when it is not drawn.
    QLine MarkerLine(int target) const;

    int m_nDragSource = -1;
    int m_nDropTarget = -1;
    bool m_bDragging = false;
    int m_nScrollInterval = 0;
    bool m_bMarkerShown = false; // a marker stays on screen until the button is released
    QTimer m_scrollDownTimer;
    QTimer m_scrollUpTimer;
};
