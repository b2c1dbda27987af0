// The password-reset dialog: widgets built in code, with cue texts in place of labels; the checks
// and requests are the core's account steps.
#include "gui/cloud/UserPasswordGetDlg.h"

#include "gui/cloud/AccountCodeForm.h"
#include "gui/cloud/SmsCountdown.h"
#include "gui/widgets/MyEdit.h"
#include "gui/widgets/SkinValidateCode.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fixed pixel size of the picture code, and the minimum height given to each text box below.
constexpr int kPictureWidth = 96;
constexpr int kPictureHeight = 26;
constexpr int kBoxHeight = 26;

} // namespace

CUserPasswordGetDlg::CUserPasswordGetDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Password Get"));
    // Takes the context-help button off the title bar and keeps the other window flags.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_phone = new CMyEdit(this);
    m_phone->setPlaceholderText(QStringLiteral("Phone number"));
    m_smsCode = new CMyEdit(this);
    m_smsCode->setPlaceholderText(QStringLiteral("Code"));
    m_getCode = new QPushButton(QStringLiteral("Get verification code"), this);
    m_password = NewPasswordBox(QStringLiteral("Please input password"), this);
    m_confirm = NewPasswordBox(QStringLiteral("Please input confirm password"), this);
    m_pictureCode = new QLineEdit(this);
    // The picture-code box takes at most 8 characters.
    m_pictureCode->setMaxLength(8);
    m_validateCode = new CSkinValidateCode(this);
    m_validateCode->setFixedSize(kPictureWidth, kPictureHeight);
    m_nextPicture = new QPushButton(QStringLiteral("Next picture"), this);
    // The casts give the braced list a single element type, so it can be iterated as QLineEdit
    // pointers.
    for (QLineEdit* box : {static_cast<QLineEdit*>(m_phone), static_cast<QLineEdit*>(m_smsCode), m_password,
                           m_confirm, m_pictureCode})
        box->setMinimumHeight(kBoxHeight);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // With autoDefault off, these buttons do not become the default when they have focus, so Enter
    // in any box presses OK.
    for (QPushButton* button : {m_getCode, m_nextPicture, m_cancel})
        button->setAutoDefault(false);

    auto* grid = new QGridLayout;
    // Row 0 is the phone box across all three columns, row 1 the code box and Get button, rows 2
    // and 3 the two password boxes, and row 4 the picture-code box, the picture and Next picture.
    grid->addWidget(m_phone, 0, 0, 1, 3);
    grid->addWidget(m_smsCode, 1, 0);
    grid->addWidget(m_getCode, 1, 1, 1, 2);
    grid->addWidget(m_password, 2, 0, 1, 3);
    grid->addWidget(m_confirm, 3, 0, 1, 3);
    grid->addWidget(m_pictureCode, 4, 0);
    grid->addWidget(m_validateCode, 4, 1);
    grid->addWidget(m_nextPicture, 4, 2);
    grid->setVerticalSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addStretch();
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    // The countdown is given the Get button; OnGetVerificationCode starts it and reject stops it.
    m_countdown = new CSmsCountdown(m_getCode, this);
    connect(m_getCode, &QPushButton::clicked, this, &CUserPasswordGetDlg::OnGetVerificationCode);
    connect(m_ok, &QPushButton::clicked, this, &CUserPasswordGetDlg::OnResetPassword);
    connect(m_nextPicture, &QPushButton::clicked, this, &CUserPasswordGetDlg::OnNextPicture);
    connect(m_cancel, &QPushButton::clicked, this, &CUserPasswordGetDlg::reject);

    // Runs last because it disables and focuses widgets that must already exist.
    OnInitDialog();
}

void CUserPasswordGetDlg::OnInitDialog() {
    // Until an SMS code has been requested, only the phone box, code box and Get button can be
    // used.
    SetWidgetsEnabled({m_password, m_confirm, m_pictureCode, m_nextPicture}, false);
    m_validateCode->GenerateCode();
    m_phone->setFocus();
}

void CUserPasswordGetDlg::OnNextPicture() {
    m_validateCode->GenerateCode();
}

void CUserPasswordGetDlg::OnGetVerificationCode() {
    // When the request fails, nothing is unlocked and the countdown does not start, so the user
    // can ask again.
    if (!RequestResetSms(m_phone->text()))
        return;
    m_countdown->Start();
    SetWidgetsEnabled({m_password, m_confirm, m_pictureCode, m_nextPicture}, true);
    m_smsCode->setFocus();
}

void CUserPasswordGetDlg::OnResetPassword() {
    const CAccountCodeInput input = ReadAccountCodeInput(m_phone, m_smsCode, m_password, m_confirm);
    // The picture code is checked here, and only that check's result goes to ResetAccountPassword
    // with the typed input.
    const CAccountStepResult result =
        ResetAccountPassword(input, m_validateCode->CheckCode(m_pictureCode->text()));
    // The dialog closes as accepted only when ConcludeAccountStep returns true; otherwise it stays
    // open for another try.
    if (ConcludeAccountStep(result, m_countdown, m_password, m_confirm))
        accept();
}

void CUserPasswordGetDlg::reject() {
    // The countdown is stopped before the base class closes the dialog as rejected.
    m_countdown->Stop();
    QDialog::reject();
}
