// The question shown when an imported progress or patient name is already taken: give up, import
// with an automatic rename, rename to a typed name, or cover (import under the same name).
#pragma once

#include "core/database/Patient.h"
#include "core/patient/PackageImport.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

class CImportConfirmDlg : public QDialog {
    Q_OBJECT

public:
    // `kind`: kImportKindProgress or kImportKindPatient; `patient`: the record whose names a new
    // name must avoid (the open patient for a progress).
    CImportConfirmDlg(int kind, const CPatient& patient, const QString& takenName, QWidget* parent = nullptr);

    // Read after the dialog closed: a CImportChoice (kImportGiveUp unless closed with OK) and the
    // new name for an automatic rename or a rename.
    int GetChoice() const { return m_nChoice; }
    QString GetNewName() const { return m_strNewName; }

public slots:
    void OnBnClickedOk();

protected:
    bool OnInitDialog();

private:
    int m_nKind;
    QString m_strTakenName;
    int m_nChoice = kImportGiveUp;
    QString m_strNewName;
    CPatient m_patient;

    QLabel* m_existLabel = nullptr;
    QGroupBox* m_choiceGroup = nullptr;
    QRadioButton* m_giveUp = nullptr;
    QRadioButton* m_autoRename = nullptr;
    QRadioButton* m_rename = nullptr;
    QLineEdit* m_newNameEdit = nullptr;
    QRadioButton* m_cover = nullptr;
    QPushButton* m_ok = nullptr;
};

// The confirmation step of the imports, answered by this dialog run modally over `parent`.
ImportConfirmStep MakeImportConfirmStep(QWidget* parent);
