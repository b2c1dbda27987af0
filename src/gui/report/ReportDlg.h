// "Measurement Result Dialog": the measurements of one analysis method against one norm sample as
// a table, a norm graph or both, for the active view's tracing (single mode) or for every
// progress of the open patient side by side (comparison mode), with the output section that
// writes the result image, the workbook and the PDF. What it shows and writes is CReportModel's.
#pragma once

#include "core/report/ReportModel.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CCephEngine;
class CPatient;
class IPlovitanView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QImage;
class QLineEdit;
class QPushButton;
class QPainter;
class QRadioButton;
class QShowEvent;
class QWheelEvent;

class CReportDlg : public QDialog {
    Q_OBJECT

public:
    // Single mode with a view, comparison mode without one; the engine and the open patient are
    // the main window's.
    explicit CReportDlg(IPlovitanView* view, QWidget* parent = nullptr);
    CReportDlg(CCephEngine& engine, IPlovitanView* view, const CPatient& panePatient,
               QWidget* parent = nullptr);
    ~CReportDlg() override;

    CReportModel& Model() { return *m_model; }
    int TableFontSize() const { return m_tableFontSize; }
    int HeaderFontSize() const { return m_headerFontSize; }

    void OnBnClickedStandard();
    void OnBnClickedGraph();
    void OnBnClickedBoth();
    void OnCbnSelchangeMethod();
    void OnCbnSelchangeSample();
    // Runs the norm sample editor on the current sample; after OK its sets' norms go into the
    // view's tables.
    void OnBnClickedSampleSetting();
    void OnCbnSelchangeFontSize();
    void OnBnClickedImagePath();
    void OnBnClickedResultPath();
    void OnBnClickedPdfPath();
    void OnBnClickedSave();

    // The picture of the upper part (header, choices, report area) as the image file holds it.
    QImage GrabResultPicture();

    QWidget* m_upperPart = nullptr;         // 1041: what the result image shows
    QWidget* m_headerBox = nullptr;         // 1024
    QWidget* m_reportArea = nullptr;        // 1022
    QComboBox* m_fontSizeCombo = nullptr;   // 1051
    QGroupBox* m_displayGroup = nullptr;    // 1199
    QRadioButton* m_standard = nullptr;     // 1020
    QRadioButton* m_graph = nullptr;        // 1021
    QRadioButton* m_both = nullptr;         // 1023
    QComboBox* m_methodCombo = nullptr;     // 1049
    QComboBox* m_sampleCombo = nullptr;     // 1048
    QPushButton* m_sampleSetting = nullptr; // 1046
    QCheckBox* m_imageCheck = nullptr;      // 1086
    QLineEdit* m_imagePath = nullptr;       // 1082
    QPushButton* m_imageButton = nullptr;   // 1084
    QCheckBox* m_resultCheck = nullptr;     // 1087
    QLineEdit* m_resultPath = nullptr;      // 1083
    QPushButton* m_resultButton = nullptr;  // 1085
    QCheckBox* m_pdfCheck = nullptr;        // 1091
    QLineEdit* m_pdfPath = nullptr;         // 1088
    QPushButton* m_pdfButton = nullptr;     // 1089
    QPushButton* m_saveButton = nullptr;    // 3
    QPushButton* m_exitButton = nullptr;    // 1

    // Save-as dialogs; tests replace it. Arguments: filter, default extension; empty: cancelled.
    std::function<QString(const QString& filter, const QString& extension)> m_pickSavePath;
    // Runs the norm sample editor modally on the sets, showing `sample` first; true on OK. Tests
    // replace it.
    std::function<bool(std::vector<sample_result_desc>& sets, const QString& sample)> m_runSampleEditor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CReportHeaderBox;
    friend class CReportArea;

    void BuildControls();
    void InitReport();
    void PaintHeader(QPainter& painter);
    void PaintReportArea(QPainter& painter);
    void SelectFontSizeEntry();
    void UpdateOutputControls();
    void PickPath(QLineEdit* edit, const QString& filter, const QString& extension);
    void SetDisplayMode(int mode);
    bool HandleWheel(QWheelEvent* event);

    std::unique_ptr<CReportModel> m_model;
    int m_headerFontSize = 18;
    int m_tableFontSize = 20; // 0: computed at the next paint
    bool m_autoSizes = false; // the sizes follow the window once the dialog has a table
};

// Registers the dialog as the main window's result dialog.
void RegisterResultDialog();
