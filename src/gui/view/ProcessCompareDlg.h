// The superimposition view's tool window: the open patient's progresses with whether each is
// shown, its colour and line width, the base layer, the reference plane of the whole-tracing
// region, Ricketts-5 mode, the order of the progresses and rotating tracings with the mouse.
#pragma once

#include <QDialog>

class CPatient;
class CPlovitanView;

class CProcessCompareDLg : public QDialog {
    Q_OBJECT

public:
    // Keeps the patient record and the view (neither owned).
    CProcessCompareDLg(const CPatient& patient, CPlovitanView* view, QWidget* parent = nullptr);
    ~CProcessCompareDLg() override;

    // Builds the controls and runs the opening: loads every progress into the view's layers, scales,
    // aligns and places them. False when it stopped for want of a view.
    bool Create();
    // Rebuilds the rows from the patient record and scales, aligns and places every layer again.
    bool RefreshLayerList();

private:
    const CPatient& m_patient;
    CPlovitanView* m_pView = nullptr;
};
