// The "Patient Infomation" form: creates a patient with its first progress (mode 0), adds a
// progress to a patient (mode 1) or edits a patient's basic data (mode 2), on the caller's record.
// The caller stores the record after OK through GetForm().Store.
#pragma once

#include "core/patient/PatientInfoForm.h"

#include <QDialog>

#include <functional>

class CMyEdit;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CPatientInfoDlg : public QDialog {
    Q_OBJECT

public:
    CPatientInfoDlg(CPatient* patient, int mode, QWidget* parent = nullptr);

    CPatientInfoForm& GetForm() { return m_form; }

    // Asks for the progress image (parent, start folder, filter); empty when cancelled. Unset: a
    // file dialog.
    std::function<QString(QWidget*, const QString&, const QString&)> m_imagePicker;

public slots:
    void OnEnChangeName();
    void OnBnClickedMale();
    void OnBnClickedFemale();
    void OnDtnDatetimechangeBirthday();
    void OnDtnDatetimechangeDate();
    void OnBnClickedBrowse();
    void OnBnClickedOk();
    void OnBnClickedCancel();
    void reject() override;

protected:
    bool OnInitDialog();
    // A left click into a combo clears its text while it still shows the combo's cue.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawPreview();
    void SetCue(QComboBox* combo, const QString& cue);

    CPatientInfoForm m_form;
    QString m_strImagePath;

    QLineEdit* m_editName = nullptr;
    QRadioButton* m_radioMale = nullptr;
    QRadioButton* m_radioFemale = nullptr;
    QDateEdit* m_dateBirthday = nullptr;
    CMyEdit* m_editAge = nullptr;
    QDateEdit* m_dateDate = nullptr;
    QComboBox* m_comboProcess = nullptr;
    QComboBox* m_comboDoctor = nullptr;
    QComboBox* m_comboClinic = nullptr;
    QLineEdit* m_editFolder = nullptr;
    QLineEdit* m_editImage = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
