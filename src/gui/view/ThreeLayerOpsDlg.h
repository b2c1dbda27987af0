// "Merge Operation Dialog": the transparency of the X-ray and of the head photo, the two pictures
// with their soft-tissue points, which of them is edited (the top of the list) and whether the
// tracing is shown over them. Modeless, owned by its view.
#pragma once

#include "core/tracing/ZevraPoint.h"

#include <QDialog>

class CMyMFCButton;
class CPlovitanView;
class CReportCtrl;
class QCheckBox;
class QLabel;
class QSlider;

class CThreeLayerOpsDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMergeList = 1276;
    static constexpr int kXraySlider = 1272;
    static constexpr int kPhotoSlider = 1273;

    CThreeLayerOpsDlg();
    void SetView(CPlovitanView* view) { m_pView = view; }
    // Places the window at the right edge of the owner, fills the list, sets the sliders.
    bool OnInitDialog();

    void FillMergeList();
    void RenumberMergeList();
    void MoveCurrentRowUp();
    void MoveCurrentRowDown();
    // Writes "(%4d,%4d)" of the point into column 3 (which 0) or 4 (which 1) of the row whose data
    // is `row`; a mark not set leaves the cell empty.
    void UpdatePointText(int row, int which, CZevraPoint point);
    // Both rows' points as they are now: the tracing's soft-tissue glabella and menton (empty
    // while missing) and the photo's two marks.
    void ShowPoints();

    void OnHScroll(int sliderId, int position);
    void OnHotTrackMergeList(int row);
    void OnBnClickedHideLine();
    void OnBnClickedOk();

    CReportCtrl* MergeList() const { return m_pList; }
    QSlider* Slider(int id) const;
    QLabel* Tip(int sliderId) const;
    QCheckBox* HideLine() const { return m_pHideLine; }
    int CurrentRow() const { return m_currentRow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter is the hidden OK button: it hides the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CPlovitanView* m_pView = nullptr; // not owned
    CReportCtrl* m_pList = nullptr;
    CMyMFCButton* m_pUp = nullptr;
    CMyMFCButton* m_pDown = nullptr;
    QCheckBox* m_pHideLine = nullptr;
    QSlider* m_pXraySlider = nullptr;
    QSlider* m_pPhotoSlider = nullptr;
    QLabel* m_pXrayTip = nullptr;
    QLabel* m_pPhotoTip = nullptr;
    int m_currentRow = -1;
};
