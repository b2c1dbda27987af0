// "Digitize Setup": the modal dialog that chooses the analysis method, the ruler length and the
// measure mode of a view before its landmarks are placed. It shows the method's measurements and
// landmarks and, on "Start", writes the choices into the view's digitizing record.
#pragma once

#include <QDialog>
#include <QString>

class CCephEngine;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
struct digital_draw_setting;

class CDigitalInitDlg : public QDialog {
    Q_OBJECT

public:
    // The record is the view's; the dialog writes into it. The engine is the main window's.
    explicit CDigitalInitDlg(digital_draw_setting* setting, QWidget* parent = nullptr);
    ~CDigitalInitDlg() override;

    int exec() override;
    bool OnInitDialog();

    void OnSelchangeAnalysis();
    void OnBnClickedFullMode();
    void OnBnClickedSimpleMode();
    void OnBnClickedOk();

    void FillLandmarkList();
    void FillMeasurementList();
    void ReadModeButtons();
    void SetModeButtons(int mode);

    QListWidget* m_analysisList = nullptr; // 1100
    QListWidget* m_pointList = nullptr;    // 1099
    QListWidget* m_measureList = nullptr;  // 1103
    QLineEdit* m_rulerEdit = nullptr;      // 1005
    QRadioButton* m_fullMode = nullptr;    // 1117
    QRadioButton* m_simpleMode = nullptr;  // 1118
    QPushButton* m_startButton = nullptr;  // IDOK
    QPushButton* m_cancelButton = nullptr; // IDCANCEL

    QString m_methodName; // the analysis selected in the list
    int m_mode = 0;       // 1 Full, 2 Simple

protected:
    // Presses and double-clicks on the landmark and measurement lists are swallowed: they only
    // show what the method asks for.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CCephEngine* m_pEngine = nullptr; // not owned
    digital_draw_setting* m_pSetting = nullptr;
    QString m_openingRuler;
};
