// The superimposition view's tool window: the open patient's progresses with whether each is
// shown, its colour and line width, the base layer, the reference plane of the whole-tracing
// region, Ricketts-5 mode, the order of the progresses and rotating tracings with the mouse.
// The alignment itself is SuperimposeAlign's; this window walks its rows for the order of the
// progresses and shows what came of it.
#pragma once

#include "core/platform/ColorRef.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <vector>

class CColorPickerCB;
class CMyMFCButton;
class CPatient;
class CPatientProcess;
class CPlovitanView;
class CReportCtrl;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
struct superimpose_layer_def;

class CProcessCompareDLg : public QDialog {
    Q_OBJECT

public:
    // Columns of the progress list.
    enum Column : int {
        ColumnShown = 0,
        ColumnLayer = 1,
        ColumnColor = 2,
        ColumnProgress = 3,
        ColumnImage = 4
    };
    // At most this many progresses are shown when the list is filled.
    static constexpr int kShownAtStart = 5;

    // Keeps the patient record and the view (neither owned); the view shows the groups of the
    // regions only, leaves edit mode and zooms while rotating until the opening is done.
    CProcessCompareDLg(CPatient& patient, CPlovitanView* view, QWidget* parent = nullptr);
    ~CProcessCompareDLg() override;

    // Runs the opening: loads every progress into the view's layers, scales, aligns and places
    // them, and stands at the bottom-right of the main window. False when it stopped for want of a
    // view.
    bool Create();
    bool OnInitDialog();
    // Rebuilds the rows from the patient record (after the view's layers were emptied) and scales,
    // aligns and places every layer again. False without a view.
    bool RefreshLayerList();

    // Columns, buttons and one row per progress that could be loaded; -1 without a view.
    int FillProgressList();
    // Prepares the progress's superimposition folder and loads it into the view's layers: 0, or -1
    // (after a message) when it cannot be superimposed; such a progress gets no row.
    int LoadProgress(CPatientProcess& progress);

    static CColorRef GetStageColor(const QString& processName);
    QString GetCellColorName(int row, int column) const;
    void SetCellColorByName(int row, int column, const QString& name);

    // Every layer's tracing of the progress.
    void SetProgressColor(int key, CColorRef colour);
    void SetProgressLineWidth(int key, int level);
    void SetProgressVisible(int key, bool visible);
    void SetProgressBaseLayer(int key, bool base);

    // The ruler step of a layer: every tracing brought to the pixels per millimetre of the first
    // in row order; the others are hidden and unchecked when they lack a usable ruler. -1 without
    // a view.
    int InitRuler(superimpose_layer_def& layer);
    // Aligns the layer's tracings on its region's landmarks, fits them into its pane and places
    // them there; progresses without the landmarks join the layer's unsupported list. -1 without a
    // view.
    int Superimpose(superimpose_layer_def& layer);

    // The hot row moved by one, then every layer's order follows the rows.
    void OnMoveUp();
    void OnMoveDown();
    void ReorderLayerSets();

    // Handlers of the controls.
    void OnProgressCheckChanged(int row);
    void OnNMClickProgressList(int row, int column);
    void OnLvnHotTrackProgressList(int row, int column);
    void OnCbnSelchangeLayerColor();
    void OnCbnKillfocusLayerColor();
    void OnBnClickedEnableEdit();
    void OnBnClickedFhPlane();
    void OnBnClickedSnPlane();
    void OnCbnSelchangeBaseLayer();
    void OnBnClickedZoomScale();
    void OnCbnSelchangeLineWidth();
    void OnBnClickedRicketts5();

    // The progress keys of the rows, top to bottom.
    std::vector<int> RowKeys() const;
    int BaseKey() const { return m_baseKey; }
    int PlaneFlag() const { return m_planeFlag; }
    int HotRow() const { return m_hotRow; }

    CReportCtrl* ProgressList() const { return m_pList; }
    CColorPickerCB* ColorCombo() const { return m_pColorCombo; }
    QComboBox* BaseLayerCombo() const { return m_pBaseCombo; }
    QComboBox* LineWidthCombo() const { return m_pLineWidthCombo; }
    CMyMFCButton* UpButton() const { return m_pUp; }
    CMyMFCButton* DownButton() const { return m_pDown; }
    QRadioButton* FhPlaneButton() const { return m_pFhPlane; }
    QRadioButton* SnPlaneButton() const { return m_pSnPlane; }
    QLineEdit* TranslationEdit() const { return m_pTranslationEdit; }
    QLineEdit* RotationEdit() const { return m_pRotationEdit; }
    QCheckBox* Ricketts5Box() const { return m_pRicketts5; }
    QCheckBox* EnableEditBox() const { return m_pEnableEdit; }
    QCheckBox* ZoomScaleBox() const { return m_pZoomScale; }

protected:
    // Esc never closes the window.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void AddColumns();
    // One row per loadable progress; the line width is set only when the list is first filled.
    void AddProgressRows(bool setLineWidth);
    // Layer 0 aligned on the FH plane (0) or the SN plane (1); nothing when it already is.
    void SelectPlane(int planeFlag);
    void ShowLandmarkKeys(int translationLandmark, int rotationLandmark);
    void UncheckZoomScale();
    int RowOfKey(int key) const;
    QString RowLabel(int row) const;
    // Starts a batch of operations within which one cause is reported once.
    void BeginReports() { m_reported.clear(); }
    void ReportOnce(const QString& text);
    void RedrawView();

    int m_lastColumn = -1;
    int m_lastRow = -1;
    int m_hotRow = -1;
    CReportCtrl* m_pList = nullptr;
    CColorPickerCB* m_pColorCombo = nullptr;
    QComboBox* m_pBaseCombo = nullptr;
    CMyMFCButton* m_pUp = nullptr;
    CMyMFCButton* m_pDown = nullptr;
    // The patient pane's record: loading fills in its progresses' superimposition folders.
    CPatient& m_patient;
    CPlovitanView* m_pView = nullptr;
    int m_baseKey = 0;
    int m_planeFlag = 1; // 0 FH plane, 1 SN plane
    QComboBox* m_pLineWidthCombo = nullptr;

    QRadioButton* m_pFhPlane = nullptr;
    QRadioButton* m_pSnPlane = nullptr;
    QLineEdit* m_pTranslationEdit = nullptr;
    QLineEdit* m_pRotationEdit = nullptr;
    QCheckBox* m_pRicketts5 = nullptr;
    QCheckBox* m_pEnableEdit = nullptr;
    QCheckBox* m_pZoomScale = nullptr;
    bool m_filling = false; // rows being built: their check boxes are set by the code
    QSet<QString> m_reported;
};
