// The image save dialog's widgets; the paths come from BuildPatientSavePaths.
#include "gui/patient/PatientSaveDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/patient/PatientSavePaths.h"

#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Delegates with empty folder, image path and save name and a shot time of 0, so the date picker
// starts on the current date and the two paths are built from empty inputs.
CPatientSaveDlg::CPatientSaveDlg(QWidget* parent)
    : CPatientSaveDlg(QString(), QString(), 0, QString(), parent) {}

CPatientSaveDlg::CPatientSaveDlg(const QString& folder, const QString& imagePath, int64_t shotTime,
                                 const QString& saveName, QWidget* parent)
    : QDialog(parent), m_shotTime(shotTime), m_strFolder(folder), m_strImagePath(imagePath),
      m_strSaveName(saveName) {
    setWindowTitle(theApp.LangText(QStringLiteral("病人保存对话框"), QStringLiteral("Patient Save Dialog")));
    m_editFolder = new QLineEdit(this);
    m_editImagePath = new QLineEdit(this);
    m_shotDate = new QDateEdit(this);
    m_shotDate->setCalendarPopup(true);
    m_shotDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_editSaveName = new QLineEdit(this);
    m_editImageSavePath = new QLineEdit(this);
    m_editPointSavePath = new QLineEdit(this);
    m_btnOk = new QPushButton(theApp.LangText(QStringLiteral("确定"), QStringLiteral("OK")), this);
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(theApp.LangText(QStringLiteral("取消"), QStringLiteral("Cancel")), this);

    auto* form = new QFormLayout;
    form->addRow(theApp.LangText(QStringLiteral("病人目录："), QStringLiteral("Patient folder:")),
                 m_editFolder);
    form->addRow(theApp.LangText(QStringLiteral("图像目录："), QStringLiteral("Image folder:")),
                 m_editImagePath);
    form->addRow(theApp.LangText(QStringLiteral("拍摄日期："), QStringLiteral("Shot date:")), m_shotDate);
    form->addRow(theApp.LangText(QStringLiteral("保存名称："), QStringLiteral("Save name:")), m_editSaveName);
    form->addRow(theApp.LangText(QStringLiteral("图像保存路径："), QStringLiteral("Image save path:")),
                 m_editImageSavePath);
    form->addRow(theApp.LangText(QStringLiteral("点保存路径："), QStringLiteral("Point dave path:")),
                 m_editPointSavePath);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    // OnInitDialog runs before the connects, so putting in the start date and save name fires no
    // slot; it builds the paths once itself at its end.
    OnInitDialog();
    connect(m_shotDate, &QDateEdit::dateChanged, this, &CPatientSaveDlg::OnDtnDatetimechangeShotDate);
    connect(m_editSaveName, &QLineEdit::textChanged, this, &CPatientSaveDlg::OnEnChangeSaveName);
    connect(m_btnOk, &QPushButton::clicked, this, &CPatientSaveDlg::OnBnClickedOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CPatientSaveDlg::OnInitDialog() {
    // Folder, image folder and both result paths are shown but not editable; only the shot date
    // and the save name feed BuildSavePaths.
    for (QLineEdit* edit : {m_editFolder, m_editImagePath, m_editImageSavePath, m_editPointSavePath})
        edit->setEnabled(false);
    m_editFolder->setText(m_strFolder);
    m_editImagePath->setText(m_strImagePath);
    m_editSaveName->setText(m_strSaveName);
    const QDateTime shot =
        m_shotTime != 0 ? QDateTime::fromSecsSinceEpoch(m_shotTime) : QDateTime::currentDateTime();
    // Keeping the time of day lets BuildSavePaths rebuild m_shotTime from a newly picked date
    // without losing the hour and minute of the shot.
    m_timeOfDay = shot.time();
    m_shotDate->setDate(shot.date());
    BuildSavePaths();
}

void CPatientSaveDlg::OnDtnDatetimechangeShotDate() {
    BuildSavePaths();
}

void CPatientSaveDlg::OnEnChangeSaveName() {
    BuildSavePaths();
}

// Runs on every date or save-name change. When no clock change falls between, picking a date three
// days later moves m_shotTime by 3 × 86400 = 259200 seconds. An invalid date leaves m_shotTime as
// it was, but the paths are still rebuilt with that date.
void CPatientSaveDlg::BuildSavePaths() {
    const QDate date = m_shotDate->date();
    if (date.isValid())
        m_shotTime = QDateTime(date, m_timeOfDay).toSecsSinceEpoch();
    const patient_save_paths paths =
        BuildPatientSavePaths(m_editFolder->text(), m_strImagePath, m_editSaveName->text(), date);
    m_editImageSavePath->setText(paths.imageSavePath);
    m_editPointSavePath->setText(paths.pointSavePath);
}

// A save name that CheckSaveName refuses keeps the dialog open. m_shotTime is already kept up to
// date by BuildSavePaths, so only the two path strings are copied from the read-only edits here.
void CPatientSaveDlg::OnBnClickedOk() {
    if (!CheckSaveName(m_editSaveName->text()))
        return;
    m_strImageSavePath = m_editImageSavePath->text();
    m_strPointSavePath = m_editPointSavePath->text();
    accept();
}
