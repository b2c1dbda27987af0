// The name-clash dialog of the imports: widgets built in code; the checks of a new name are the
// import's own (ResolveImportChoice).
#include "gui/patient/ImportConfirmDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/patient/PackageMessages.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CImportConfirmDlg::CImportConfirmDlg(int kind, const CPatient& patient, const QString& takenName,
                                     QWidget* parent)
    : QDialog(parent), m_nKind(kind), m_strTakenName(takenName), m_patient(patient) {
    setWindowTitle(QString());

    // Each widget gets an object name, so it can be looked up with findChild.
    m_existLabel = new QLabel(QStringLiteral("Already exist："), this);
    m_existLabel->setObjectName(QStringLiteral("ExistLabel"));
    m_choiceGroup = new QGroupBox(QStringLiteral("Please Choice"), this);
    // The four radio buttons share m_choiceGroup as parent, so Qt's auto-exclusive behaviour lets
    // only one be checked.
    m_giveUp = new QRadioButton(QStringLiteral("Give up import"), m_choiceGroup);
    m_giveUp->setObjectName(QStringLiteral("GiveUp"));
    m_autoRename = new QRadioButton(QStringLiteral("Import with automatic rename"), m_choiceGroup);
    m_autoRename->setObjectName(QStringLiteral("AutoRename"));
    m_rename = new QRadioButton(QStringLiteral("Rename"), m_choiceGroup);
    m_rename->setObjectName(QStringLiteral("Rename"));
    m_newNameEdit = new QLineEdit(m_choiceGroup);
    m_newNameEdit->setObjectName(QStringLiteral("NewName"));
    m_cover = new QRadioButton(QStringLiteral("Cover"), m_choiceGroup);
    m_cover->setObjectName(QStringLiteral("Cover"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Ok"));
    m_ok->setDefault(true);

    auto* renameRow = new QHBoxLayout;
    renameRow->addWidget(m_rename);
    renameRow->addWidget(m_newNameEdit, 1);
    auto* choices = new QVBoxLayout(m_choiceGroup);
    choices->addWidget(m_giveUp);
    choices->addWidget(m_autoRename);
    choices->addLayout(renameRow);
    choices->addWidget(m_cover);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_existLabel);
    layout->addWidget(m_choiceGroup);
    layout->addWidget(m_ok, 0, Qt::AlignRight);

    connect(m_ok, &QPushButton::clicked, this, &CImportConfirmDlg::OnBnClickedOk);
    OnInitDialog();
}

bool CImportConfirmDlg::OnInitDialog() {
    const CPackageMessage& label =
        m_nKind == kImportKindProgress ? PackageMsg::kProcessExistsLabel : PackageMsg::kPatientExists;
    m_existLabel->setText(
        theApp.LangFormatStr(QString::fromUtf8(label.zh), QString::fromUtf8(label.en), m_strTakenName));
    // Give up is checked at the start, so pressing OK without changing anything gives up the
    // import.
    m_giveUp->setChecked(true);
    return true;
}

void CImportConfirmDlg::OnBnClickedOk() {
    // Starts as give up and is replaced by the first checked option among the other three.
    int choice = kImportGiveUp;
    if (m_autoRename->isChecked())
        choice = kImportAutoRename;
    else if (m_rename->isChecked())
        choice = kImportRename;
    else if (m_cover->isChecked())
        choice = kImportCover;
    import_confirm_answer answer;
    // When ResolveImportChoice returns false, the dialog stays open and the stored choice and name
    // keep their earlier values.
    if (!ResolveImportChoice(m_nKind, m_patient, m_strTakenName, choice, m_newNameEdit->text(),
                             QDateTime::currentDateTime(), answer))
        return;
    // The stored values are the ones in the resolved answer, not the raw radio choice and typed
    // text.
    m_nChoice = answer.choice;
    m_strNewName = answer.newName;
    accept();
}

ImportConfirmStep MakeImportConfirmStep(QWidget* parent) {
    // Each call runs a new modal dialog. Closing it without OK returns kImportGiveUp and an empty
    // name, the members' starting values.
    return [parent](int kind, const CPatient& record, const QString& takenName) {
        CImportConfirmDlg dialog(kind, record, takenName, parent);
        dialog.exec();
        return import_confirm_answer{dialog.GetChoice(), dialog.GetNewName()};
    };
}
