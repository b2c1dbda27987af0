// A ribbon slider: a horizontal slider between two zoom buttons that step it. Moves made by the
// user trigger the slider's command, and letting go of a dragged handle triggers it once more
// (IsDragged() then false) so that the command can finish what the drag's steps only previewed;
// positions set by code trigger nothing.
#pragma once

#include <QWidget>

class QAction;
class QSlider;
class QToolButton;

class CRibbonSlider : public QWidget {
    Q_OBJECT

public:
    CRibbonSlider(QAction* command, int width, QWidget* parent = nullptr);

    int GetID() const;
    QAction* GetCommand() const { return m_command; }
    void SetRange(int min, int max);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;
    // The user holds the handle down.
    bool IsDragged() const;
    // The step of the zoom buttons.
    void SetZoomIncrement(int step) { m_zoomIncrement = step; }

signals:
    // The user moved the slider (also by a zoom button).
    void PosChangedByUser(int pos);

private:
    void OnUserMove(int pos);
    void OnReleased();
    void Step(int direction);
    void SyncWithCommand();

    QAction* m_command;
    QSlider* m_slider;
    QToolButton* m_zoomOut;
    QToolButton* m_zoomIn;
    int m_zoomIncrement = 10;
    bool m_movedWhileDragged = false;
};
