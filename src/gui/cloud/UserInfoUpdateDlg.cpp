// The profile dialog: widgets built in code; the checks and requests are the core's account steps.
#include "gui/cloud/UserInfoUpdateDlg.h"

#include "core/app/AccountSteps.h"
#include "core/app/PlovitanApp.h"
#include "core/cloud/HeadPicture.h"
#include "gui/cloud/HeadPictureFrame.h"
#include "gui/cloud/UserHeadCaptureDlg.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// One picker is shared by every profile dialog; while it is empty, OnUpdateHeadPicture opens its
// own file dialog.
std::function<QString(QWidget*)> g_pictureFilePicker;

constexpr int kBoxWidth = 240;

// Every password box masks its text and gets the same minimum width as the information boxes.
QLineEdit* PasswordEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(kBoxWidth);
    return edit;
}

} // namespace

UserInfoUpdateDlg::UserInfoUpdateDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("User Information Update Dialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_head = new CHeadPictureFrame(this);
    m_head->setFrameShape(QFrame::Box);
    m_updateHead = new QPushButton(QStringLiteral("Update head picture"), this);
    // The button is as wide as the head picture frame, so the two line up in the left column.
    m_updateHead->setFixedWidth(kHeadFrameSide);
    // Only Update Information is the default button (set below), so Enter sends the profile; the
    // other buttons have auto-default off so focus doesn't make them the default.
    m_updateHead->setAutoDefault(false);

    auto* information = new QGroupBox(QStringLiteral("Information"), this);
    m_userName = new QLineEdit(information);
    m_userName->setMinimumWidth(kBoxWidth);
    m_male = new QRadioButton(QStringLiteral("Male"), information);
    m_female = new QRadioButton(QStringLiteral("Female"), information);
    m_clinic = new QLineEdit(information);
    m_email = new QLineEdit(information);
    m_updateInformation = new QPushButton(QStringLiteral("Update Information"), information);
    m_updateInformation->setDefault(true);
    auto* genders = new QHBoxLayout;
    genders->addWidget(m_male);
    genders->addWidget(m_female);
    genders->addStretch();
    auto* infoGrid = new QGridLayout(information);
    infoGrid->addWidget(new QLabel(QStringLiteral("User name:"), information), 0, 0);
    infoGrid->addWidget(m_userName, 0, 1);
    infoGrid->addWidget(new QLabel(QStringLiteral("Gender:"), information), 1, 0);
    infoGrid->addLayout(genders, 1, 1);
    infoGrid->addWidget(new QLabel(QStringLiteral("Clinic:"), information), 2, 0);
    infoGrid->addWidget(m_clinic, 2, 1);
    infoGrid->addWidget(new QLabel(QStringLiteral("Email:"), information), 3, 0);
    infoGrid->addWidget(m_email, 3, 1);
    infoGrid->addWidget(m_updateInformation, 4, 1, Qt::AlignRight);

    auto* password = new QGroupBox(QStringLiteral("Password"), this);
    m_oldPassword = PasswordEdit(password);
    m_newPassword = PasswordEdit(password);
    m_confirm = PasswordEdit(password);
    m_updatePassword = new QPushButton(QStringLiteral("Update Password"), password);
    m_updatePassword->setAutoDefault(false);
    auto* passwordGrid = new QGridLayout(password);
    passwordGrid->addWidget(new QLabel(QStringLiteral("Old:"), password), 0, 0);
    passwordGrid->addWidget(m_oldPassword, 0, 1);
    passwordGrid->addWidget(new QLabel(QStringLiteral("New:"), password), 1, 0);
    passwordGrid->addWidget(m_newPassword, 1, 1);
    // The confirmation box sits under the new password with no label of its own.
    passwordGrid->addWidget(m_confirm, 2, 1);
    passwordGrid->addWidget(m_updatePassword, 3, 1, Qt::AlignRight);

    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    left->addWidget(m_head);
    left->addWidget(m_updateHead);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(information);
    right->addWidget(password);
    right->addWidget(m_exit, 0, Qt::AlignRight);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addSpacing(12);
    // The right column takes any extra width; the left column keeps its natural size.
    layout->addLayout(right, 1);

    connect(m_updateHead, &QPushButton::clicked, this, &UserInfoUpdateDlg::OnUpdateHeadPicture);
    connect(m_updateInformation, &QPushButton::clicked, this, &UserInfoUpdateDlg::OnUpdateInformation);
    connect(m_updatePassword, &QPushButton::clicked, this, &UserInfoUpdateDlg::OnUpdatePassword);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last, once every box it fills exists.
    OnInitDialog();
}

void UserInfoUpdateDlg::SetPictureFilePicker(std::function<QString(QWidget*)> picker) {
    // Static: the picker applies to every dialog opened afterwards, not just this one.
    g_pictureFilePicker = std::move(picker);
}

void UserInfoUpdateDlg::OnInitDialog() {
    const cloud_user_info& account = theApp.m_loginInfo;
    m_userName->setText(account.user_name);
    // The user name is shown but can't be edited; only clinic, email and gender are sent by
    // OnUpdateInformation.
    m_userName->setEnabled(false);
    (account.gender == 0 ? m_male : m_female)->setChecked(true);
    m_clinic->setText(account.clinic);
    m_email->setText(account.email);
}

void UserInfoUpdateDlg::OnUpdateInformation() {
    // Gender goes back as 0 for Male and 1 otherwise, matching how OnInitDialog reads it.
    UpdateAccountProfile(m_clinic->text(), m_email->text(), m_male->isChecked() ? 0 : 1);
}

void UserInfoUpdateDlg::OnUpdatePassword() {
    // Two differing boxes are typed again together, as in registration and reset.
    if (ChangeAccountPassword(m_oldPassword->text(), m_newPassword->text(), m_confirm->text()) ==
        CAccountStepResult::PasswordsDiffer) {
        m_newPassword->clear();
        m_confirm->clear();
        m_newPassword->setFocus();
    }
}

void UserInfoUpdateDlg::OnUpdateHeadPicture() {
    QString path;
    if (g_pictureFilePicker) {
        path = g_pictureFilePicker(this);
    } else {
        // The fallback dialog lists only .bmp files and takes a single existing file.
        QFileDialog dialog(
            this, theApp.LangText(QString::fromUtf8("打开图片文件"), QStringLiteral("Open Picture File")));
        dialog.setObjectName(QStringLiteral("HeadPictureFileDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(
            theApp.LangText(QString::fromUtf8("图片文件(*.bmp)"), QStringLiteral("Picture files(*.bmp)")));
        // A cancelled dialog or an empty selection leaves the path empty.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().front();
    }
    // No file chosen: no capture runs and the head picture stays as it was.
    if (path.isEmpty())
        return;
    {
        // The capture dialog is destroyed at the end of this block, before its result is stored.
        CUserHeadCaptureDlg capture(path, this);
        capture.exec();
    }
    // The capture leaves its cut-out as the temporary head picture, or nothing.
    StoreCapturedHeadPicture();
    // The frame is repainted so it shows the newly stored head picture.
    m_head->update();
}
