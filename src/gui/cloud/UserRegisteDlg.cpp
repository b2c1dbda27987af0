// The registration dialog: widgets built in code; the checks and requests are the core's account
// steps.
#include "gui/cloud/UserRegisteDlg.h"

#include "gui/cloud/AccountCodeForm.h"
#include "gui/cloud/SmsCountdown.h"
#include "gui/widgets/MyEdit.h"
#include "gui/widgets/SkinValidateCode.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The picture code's size on screen: four characters of its font with room for the noise.
constexpr int kPictureWidth = 96;
constexpr int kPictureHeight = 26;

} // namespace

CUserRegisteDlg::CUserRegisteDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("New user register"));
    // Takes the context-help button off the title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Every input and label is a child of this group box, which becomes the single widget of the
    // dialog's top section.
    auto* group = new QGroupBox(QStringLiteral("Basic Information"), this);
    m_phone = new CMyEdit(group);
    m_phone->setPlaceholderText(QStringLiteral("Phone number"));
    m_validateCode = new CSkinValidateCode(group);
    m_validateCode->setFixedSize(kPictureWidth, kPictureHeight);
    m_pictureCode = new QLineEdit(group);
    m_pictureCode->setAlignment(Qt::AlignCenter);
    // The picture-code box takes at most 8 characters, centred.
    m_pictureCode->setMaxLength(8);
    m_nextPicture = new QPushButton(QStringLiteral("Next picture"), group);
    m_getSms = new QPushButton(QStringLiteral("Get SMS code"), group);
    m_smsCode = new CMyEdit(group);
    m_smsCode->setPlaceholderText(QStringLiteral("Code"));
    m_password = NewPasswordBox(QStringLiteral("Please input password"), group);
    m_confirm = NewPasswordBox(QStringLiteral("Please input confirm password"), group);
    m_email = new QLineEdit(group);
    m_clinic = new QLineEdit(group);

    auto* grid = new QGridLayout(group);
    int row = 0;
    // row is advanced after each full-width row. The password step puts two labels and then two
    // boxes side by side in columns 0 and 1, so row advances only after the second of each pair.
    // This makes the rows 0 to 12, with the clinic box last.
    grid->addWidget(new QLabel(QStringLiteral("1. Input phone number:"), group), row++, 0, 1, 2);
    grid->addWidget(m_phone, row++, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("2. Get SMS code:"), group), row++, 0, 1, 2);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(m_validateCode);
    // Stretch 1 gives the picture-code box all the spare width of its row.
    pictureRow->addWidget(m_pictureCode, 1);
    pictureRow->addWidget(m_nextPicture);
    grid->addLayout(pictureRow, row++, 0, 1, 2);
    grid->addWidget(m_getSms, row++, 0, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("3. Input SMS verification code:"), group), row++, 0, 1, 2);
    grid->addWidget(m_smsCode, row++, 0);
    grid->addWidget(new QLabel(QStringLiteral("4. Input your password"), group), row, 0);
    grid->addWidget(new QLabel(QStringLiteral("Password confirm:"), group), row++, 1);
    grid->addWidget(m_password, row, 0);
    grid->addWidget(m_confirm, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Email:"), group), row++, 0, 1, 2);
    grid->addWidget(m_email, row++, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Clinic:"), group), row++, 0, 1, 2);
    grid->addWidget(m_clinic, row++, 0, 1, 2);

    m_registe = new QPushButton(QStringLiteral("Registe"), this);
    m_registe->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Without autoDefault these buttons do not take the default role on focus, so Enter presses
    // Registe.
    for (QPushButton* button : {m_nextPicture, m_getSms, m_cancel})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_registe);
    buttons->addSpacing(40);
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Room for the confirm box's whole cue text.
    setMinimumWidth(460);

    // The countdown is given the Get SMS button; OnGetSmsCode starts it and reject stops it.
    m_countdown = new CSmsCountdown(m_getSms, this);
    connect(m_getSms, &QPushButton::clicked, this, &CUserRegisteDlg::OnGetSmsCode);
    connect(m_registe, &QPushButton::clicked, this, &CUserRegisteDlg::OnRegiste);
    connect(m_nextPicture, &QPushButton::clicked, this, &CUserRegisteDlg::OnNextPicture);
    connect(m_cancel, &QPushButton::clicked, this, &CUserRegisteDlg::reject);
    // Each edit of the picture-code box re-decides whether Get SMS is enabled.
    connect(m_pictureCode, &QLineEdit::textChanged, this, &CUserRegisteDlg::OnChangeVerifyCode);

    OnInitDialog();
}

void CUserRegisteDlg::OnInitDialog() {
    // At the start only the phone box, picture-code box and Next picture can be used; Get SMS
    // unlocks once the typed picture code matches.
    SetWidgetsEnabled({m_smsCode, m_password, m_confirm, m_email, m_clinic, m_getSms}, false);
    m_pictureCode->setEnabled(true);
    m_nextPicture->setEnabled(true);
    m_validateCode->GenerateCode();
    m_phone->setFocus();
}

void CUserRegisteDlg::OnChangeVerifyCode() {
    // The countdown keeps the button locked whatever is typed meanwhile.
    if (!m_countdown->IsRunning())
        m_getSms->setEnabled(m_validateCode->CheckCode(m_pictureCode->text()));
}

void CUserRegisteDlg::OnNextPicture() {
    m_validateCode->GenerateCode();
    // The old code is gone with its picture: what was typed for it unlocks nothing now.
    OnChangeVerifyCode();
}

void CUserRegisteDlg::OnGetSmsCode() {
    // If the picture code no longer matches, the click does nothing and no SMS is requested.
    if (!m_validateCode->CheckCode(m_pictureCode->text()))
        return;
    // The email is sent with the number. On failure nothing is unlocked and the countdown does not
    // start.
    if (!RequestRegistrationSms(m_phone->text(), m_email->text()))
        return;
    m_countdown->Start();
    // Unlocks the remaining boxes for the SMS code, password, email and clinic.
    SetWidgetsEnabled({m_smsCode, m_password, m_confirm, m_pictureCode, m_email, m_clinic, m_nextPicture},
                      true);
    m_smsCode->setFocus();
}

void CUserRegisteDlg::OnRegiste() {
    const CAccountCodeInput input = ReadAccountCodeInput(m_phone, m_smsCode, m_password, m_confirm);
    // The email and clinic go to RegisterAccount with the shared code input; the dialog closes as
    // accepted only when ConcludeAccountStep returns true.
    if (ConcludeAccountStep(RegisterAccount(input, m_email->text(), m_clinic->text()), m_countdown, m_password,
                            m_confirm))
        accept();
}

void CUserRegisteDlg::reject() {
    // Stops the countdown before the base class closes the dialog as rejected.
    m_countdown->Stop();
    QDialog::reject();
}
