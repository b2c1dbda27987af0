// "Sample Operation Dialog": the norm sample editor. Shows one norm sample set at a time in an
// editable list, stores edits, makes and deletes sets and exchanges them with workbooks; and the
// "Sample Name Input Dialog" that asks for a new set's name. The sets are copies in the caller's
// vector; the database changes only through the engine.
#pragma once

#include "core/report/SampleSets.h"
#include "core/tracing/MethodResult.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class CCephEngine;
class CEditListCtrl;
class CMyMFCButton;
class QComboBox;
class QLineEdit;
class QPushButton;

class CSampleDataDlg : public QDialog {
    Q_OBJECT

public:
    // The sets are appended to `sets` (expected empty); `name` is the set shown first. In full mode
    // (`mainMenu`) the dialog offers Delete, New sample and Import Excel. The engine is the main
    // window's.
    CSampleDataDlg(std::vector<sample_result_desc>* sets, const QString& name, bool mainMenu,
                   QWidget* parent = nullptr);
    CSampleDataDlg(CCephEngine& engine, std::vector<sample_result_desc>* sets, const QString& name,
                   bool mainMenu, QWidget* parent = nullptr);

    void OnCbnSelchangeSample();
    void OnBnClickedOk();
    void OnBnClickedDelete();
    void OnBnClickedNewSample();
    void OnBnClickedImportExcel();
    void OnBnClickedExportExcel();

    const QString& CurrentName() const { return m_strCurrentName; }
    // The shown set, found again by name; null when none.
    sample_result_desc* FindCurrentSet();

    QComboBox* m_sampleCombo = nullptr;  // 1056
    CEditListCtrl* m_list = nullptr;     // 1045
    CMyMFCButton* m_btnDelete = nullptr; // 1190
    CMyMFCButton* m_btnNew = nullptr;    // 1191
    CMyMFCButton* m_btnImport = nullptr; // 1192
    CMyMFCButton* m_btnExport = nullptr; // 1047
    QLineEdit* m_folderEdit = nullptr;   // 1057
    QPushButton* m_btnOk = nullptr;      // 1 "Save && Exit"
    QPushButton* m_btnCancel = nullptr;

    // File and name choosers; tests replace them. Empty path or false: cancelled.
    std::function<QString(const QString& folder)> m_pickExportPath;
    std::function<QString(const QString& folder)> m_pickImportPath;
    std::function<bool(QString& name)> m_askName;

private:
    void BuildControls();
    void OnInitDialog();
    void LoadSampleSets();
    void FillSampleCombo();
    void FillList();
    // The norm and deviation texts the list shows, an edit in progress ended first.
    std::vector<sample_norm_edit> ListEdits();
    void SaveEdits(const QString& name);

    CCephEngine& m_engine;
    QString m_strCurrentName;
    std::vector<sample_result_desc>* m_pSets;
    bool m_bMainMenu;
};

class CSampleDataNewInputDlg : public QDialog {
    Q_OBJECT

public:
    CSampleDataNewInputDlg(QString* name, QWidget* parent = nullptr);

    // Takes the trimmed text; an empty one is refused with a message and the dialog stays open.
    void OnBnClickedOk();

    QLineEdit* m_edit = nullptr; // 1050

private:
    QString* m_pName;
};

// The ribbon's "Parameter" command: the editor in full mode on "Default".
void RunSampleDataDialog();
