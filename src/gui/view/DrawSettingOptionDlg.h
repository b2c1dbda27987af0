// " Edit Setting": the modal dialog that changes a digitizing view's settings at once, control by
// control: the landmark pair carrying the tracing's handles, the FH horizontal alignment, scaling
// while rotating, the tracing groups shown, and the colour, line width and tooth fill of the view's
// own point set. Closing it keeps every change; it has no OK or Cancel of its own.
#pragma once

#include <QDialog>

class CColorPickerCB;
class CPlovitanView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CDrawSettingOptionDlg : public QDialog {
    Q_OBJECT

public:
    explicit CDrawSettingOptionDlg(CPlovitanView* view);

    // Fills the controls from the view; false (controls left unfilled) without a view, for the
    // image-less superimposition view or without a tracing.
    bool OnInitDialog();

    void OnSelchangeColor();
    void OnSelchangeLineWidth();
    void OnSelchangeFill();
    void OnBnClickedFHPlane();
    void OnBnClickedSNPlane();
    void OnBnClickedRulerPoint();
    void OnBnClickedCancelAlignment();
    void OnBnClickedHorizontalAlignment();
    void OnBnClickedZoomWhileRotating();
    void ToggleGroup(QCheckBox* box, int bit);
    void SetAlignmentPoints(int translation, int rotation);
    void ClearAlignment();

    CColorPickerCB* m_colorCombo = nullptr; // 1156
    QComboBox* m_widthCombo = nullptr;      // 1163
    QComboBox* m_fillCombo = nullptr;       // 1165
    QRadioButton* m_fhPlane = nullptr;      // 1151
    QRadioButton* m_snPlane = nullptr;      // 1153
    QRadioButton* m_rulerPoint = nullptr;   // 1166
    QRadioButton* m_noAlignment = nullptr;  // 1164
    QLineEdit* m_translationEdit = nullptr; // 1154
    QLineEdit* m_rotationEdit = nullptr;    // 1155
    QCheckBox* m_horizontal = nullptr;      // 1162
    QCheckBox* m_zoomRotating = nullptr;    // 1168
    QCheckBox* m_groups[5] = {};            // 1157 to 1161
    int m_alignKind = 0;                    // 0 none, 1 FH plane, 2 SN plane, 3 ruler points

private:
    CPlovitanView* m_pView = nullptr; // not owned
};
