// The "Patient Save Dialog": shows where the save of an image view writes the rendered image and
// the point file, lets the user change the shot date and the save name, and hands back both paths
// and the shot time.
#pragma once

#include <QDialog>
#include <QString>
#include <QTime>

#include <cstdint>

class QDateEdit;
class QLineEdit;
class QPushButton;

class CPatientSaveDlg : public QDialog {
    Q_OBJECT

public:
    explicit CPatientSaveDlg(QWidget* parent = nullptr);
    // Shot time in seconds since 1970; 0: none (the picker shows today).
    CPatientSaveDlg(const QString& folder, const QString& imagePath, int64_t shotTime,
                    const QString& saveName, QWidget* parent = nullptr);

    // Results of a run ended with OK.
    QString m_strImageSavePath;
    QString m_strPointSavePath;
    int64_t m_shotTime = 0;

    QDateEdit* ShotDatePicker() const { return m_shotDate; }
    QLineEdit* SaveNameEdit() const { return m_editSaveName; }
    QLineEdit* ImageSavePathEdit() const { return m_editImageSavePath; }
    QLineEdit* PointSavePathEdit() const { return m_editPointSavePath; }

public slots:
    void OnDtnDatetimechangeShotDate();
    void OnEnChangeSaveName();
    void OnBnClickedOk();

private:
    void OnInitDialog();
    void BuildSavePaths();

    QString m_strFolder;
    QString m_strImagePath;
    QString m_strSaveName;
    QTime m_timeOfDay; // kept from the shot time given, so only the date changes

    QLineEdit* m_editFolder = nullptr;
    QLineEdit* m_editImagePath = nullptr;
    QDateEdit* m_shotDate = nullptr;
    QLineEdit* m_editSaveName = nullptr;
    QLineEdit* m_editImageSavePath = nullptr;
    QLineEdit* m_editPointSavePath = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
