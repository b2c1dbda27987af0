// The account dialogs driven offscreen against the local test service: the sign-in dialog's links,
// registration with the picture code and the countdown, the password reset, and the account panel
// of the Login element with the profile dialog and the head picture capture.
#include "core/cloud/CloudServiceFixture.h"

#include "core/app/AccountSteps.h"
#include "core/app/PlovitanApp.h"
#include "core/app/SignInSteps.h"
#include "core/base/CommandIds.h"
#include "core/cloud/CloudAccount.h"
#include "core/cloud/HeadPicture.h"
#include "gui/cloud/HeadPictureFrame.h"
#include "gui/cloud/LoginDlg.h"
#include "gui/cloud/SignInLink.h"
#include "gui/cloud/SmsCountdown.h"
#include "gui/cloud/UserHeadCaptureDlg.h"
#include "gui/cloud/UserInfoUpdateDlg.h"
#include "gui/cloud/UserPasswordGetDlg.h"
#include "gui/cloud/UserPropertyDlg.h"
#include "gui/cloud/UserRegisteDlg.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/MainFrame.h"
#include "gui/widgets/MyEdit.h"
#include "gui/widgets/MyStatic.h"
#include "gui/widgets/SkinValidateCode.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// An 11-digit number used to register and to reset a password.
const QString kNumber = QStringLiteral("13912345678");

class AccountDialogsTest : public CAccountServiceTest {
protected:
    void TearDown() override {
        // The picker set later captures a local path by reference, so it is cleared before the
        // next test runs.
        UserInfoUpdateDlg::SetPictureFilePicker(nullptr);
        CAccountServiceTest::TearDown();
    }

    // Runs `act`, which opens a modal dialog, and hands that dialog to `answer` once it is up.
    static void WhileModal(const std::function<void()>& act, const std::function<void(QWidget*)>& answer) {
        bool answered = false;
        // The zero-delay timer fires only once act has entered the modal dialog's event loop. Then
        // it hands the active modal widget to answer and closes the dialog if answer left it up,
        // so act can return. answered stays false if act never ran an event loop.
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            answered = true;
            answer(modal);
            // The dialog is rejected only if it is still visible, because answer may already have
            // accepted or closed it.
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
                dialog->reject();
        });
        act();
        EXPECT_TRUE(answered);
    }
};

TEST_F(AccountDialogsTest, TheSignInLinksOpenTheirDialogs) {
    CLoginDlg login;
    login.show();
    QString registerTitle, resetTitle;
    WhileModal([&] { emit login.RegisterLink()->clicked(); },
               [&](QWidget* w) {
                   // Records the title only if the dialog is the expected type; any other widget
                   // leaves it empty and the check below fails.
                   registerTitle = qobject_cast<CUserRegisteDlg*>(w) ? w->windowTitle() : QString();
               });
    WhileModal([&] { emit login.ForgotLink()->clicked(); },
               [&](QWidget* w) {
                   resetTitle = qobject_cast<CUserPasswordGetDlg*>(w) ? w->windowTitle() : QString();
               });
    EXPECT_EQ(registerTitle, QStringLiteral("New user register"));
    EXPECT_EQ(resetTitle, QStringLiteral("Password Get"));
    // Opening either dialog leaves the sign-in dialog itself shown.
    EXPECT_TRUE(login.isVisible());
}

TEST_F(AccountDialogsTest, RegistrationUnlocksStepByStepCountsDownAndRegisters) {
    CUserRegisteDlg dlg;
    dlg.show();
    // At first only the number, the picture code and its button are usable.
    EXPECT_TRUE(dlg.PhoneBox()->isEnabled());
    EXPECT_TRUE(dlg.PictureCodeBox()->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(dlg.SmsCodeBox()), static_cast<QWidget*>(dlg.PasswordBox()),
                       static_cast<QWidget*>(dlg.EmailBox()), static_cast<QWidget*>(dlg.GetSmsButton())})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(dlg.PhoneBox()->placeholderText(), QStringLiteral("Phone number"));

    // The typed picture code unlocks "Get SMS code", case ignored; a new picture takes it back.
    dlg.PictureCodeBox()->setText(dlg.PictureCode()->GetCode().toLower());
    EXPECT_TRUE(dlg.GetSmsButton()->isEnabled());
    // Keeps drawing new pictures until the typed text no longer matches, since a new picture could
    // by chance have the same code.
    do
        dlg.NextPictureButton()->click();
    while (dlg.PictureCode()->CheckCode(dlg.PictureCodeBox()->text()));
    EXPECT_FALSE(dlg.GetSmsButton()->isEnabled());
    // Types the current code again so that Get SMS code is usable for the rest of the test.
    dlg.PictureCodeBox()->setText(dlg.PictureCode()->GetCode());

    // Letters never get into the number box from the keyboard.
    QTest::keyClicks(dlg.PhoneBox(), QStringLiteral("1a"));
    EXPECT_EQ(dlg.PhoneBox()->text(), QStringLiteral("1"));
    Recorder().Clear();
    // Ten digits, one short of a valid number, so the request is refused and the SMS box stays
    // locked.
    dlg.PhoneBox()->setText(QStringLiteral("1391234567"));
    dlg.GetSmsButton()->click();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Invalid mobile phone number!")});
    EXPECT_FALSE(dlg.SmsCodeBox()->isEnabled());

    Recorder().Clear();
    dlg.PhoneBox()->setText(kNumber);
    dlg.EmailBox()->setText(QStringLiteral("x@y.cn"));
    dlg.GetSmsButton()->click();
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
    EXPECT_TRUE(dlg.Countdown()->IsRunning());
    EXPECT_TRUE(dlg.SmsCodeBox()->isEnabled());
    EXPECT_TRUE(dlg.ClinicBox()->isEnabled());
    EXPECT_EQ(dlg.GetSmsButton()->text(), QStringLiteral("Get SMS code")); // until the first tick
    // Ticks are driven by hand so the counts are exact. Tick 1 shows "60 s", and after 59 more (60
    // in all) the text is " 1 s", padded to the same width. Tick 61 ends the countdown and shows
    // "Send again".
    dlg.Countdown()->OnTimer();
    EXPECT_EQ(dlg.GetSmsButton()->text(), QStringLiteral("60 s"));
    EXPECT_FALSE(dlg.GetSmsButton()->isEnabled());
    for (int i = 0; i < 59; ++i)
        dlg.Countdown()->OnTimer();
    EXPECT_EQ(dlg.GetSmsButton()->text(), QStringLiteral(" 1 s"));
    dlg.Countdown()->OnTimer();
    EXPECT_EQ(dlg.GetSmsButton()->text(), QStringLiteral("Send again"));
    EXPECT_TRUE(dlg.GetSmsButton()->isEnabled());
    EXPECT_FALSE(dlg.Countdown()->IsRunning());

    // Different passwords empty both boxes.
    dlg.SmsCodeBox()->setText(QString::number(SmsCode(kNumber.toStdString())));
    dlg.PasswordBox()->setText(QStringLiteral("one"));
    dlg.ConfirmBox()->setText(QStringLiteral("two"));
    Recorder().Clear();
    dlg.RegisteButton()->click();
    EXPECT_EQ(Recorder().Messages(),
              QStringList{QStringLiteral("Two input passwords were not same, please input again!")});
    EXPECT_TRUE(dlg.PasswordBox()->text().isEmpty());
    EXPECT_TRUE(dlg.ConfirmBox()->text().isEmpty());
    EXPECT_TRUE(dlg.isVisible());

    // Both boxes left empty (showing their cues) are equal, but an empty password is refused.
    dlg.ClinicBox()->setText(QStringLiteral("Clinic"));
    Recorder().Clear();
    dlg.RegisteButton()->click();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Please input password")});
    EXPECT_TRUE(dlg.isVisible());
    // A refused registration creates no login folder for the number.
    EXPECT_FALSE(QFileInfo(theApp.GetLoginFolder() + QLatin1Char('/') + kNumber).exists());

    dlg.PasswordBox()->setText(QStringLiteral("pass"));
    dlg.ConfirmBox()->setText(QStringLiteral("pass"));
    Recorder().Clear();
    // Return in the clinic box triggers the register step.
    QTest::keyClick(dlg.ClinicBox(), Qt::Key_Return); // Enter registers
    EXPECT_EQ(Recorder().Messages(),
              QStringList{QStringLiteral(" Congratulations! User register successful")});
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(theApp.GetLoginFolder() + QLatin1Char('/') + kNumber).isDir());
    QString error;
    // The new account can sign in with the password just set.
    EXPECT_EQ(CloudLogin(kNumber, QStringLiteral("pass"), error), 0) << error.toStdString();
}

TEST_F(AccountDialogsTest, PasswordResetChecksThePictureCodeLastAndSetsThePassword) {
    AddAccount(kNumber, QStringLiteral("old"));
    CUserPasswordGetDlg dlg;
    dlg.show();
    // The password and picture code boxes stay locked until a code has been requested.
    EXPECT_FALSE(dlg.PasswordBox()->isEnabled());
    EXPECT_FALSE(dlg.PictureCodeBox()->isEnabled());
    EXPECT_TRUE(dlg.GetCodeButton()->isEnabled());

    dlg.PhoneBox()->setText(kNumber);
    dlg.GetCodeButton()->click();
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('|').toStdString();
    EXPECT_TRUE(dlg.PasswordBox()->isEnabled());
    EXPECT_TRUE(dlg.Countdown()->IsRunning());

    dlg.SmsCodeBox()->setText(QString::number(SmsCode(kNumber.toStdString())));
    dlg.PictureCodeBox()->setText(dlg.PictureCode()->GetCode());
    // With the password boxes left empty, the password is refused before the picture code is
    // looked at, and the stored hash stays the old one.
    dlg.OkButton()->click();
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Please input password")});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(State()["accounts"][kNumber.toStdString()]["user_pwd"].asString(),
              Md5Of(QStringLiteral("old")));
    Recorder().Clear();

    dlg.PasswordBox()->setText(QStringLiteral("new"));
    dlg.ConfirmBox()->setText(QStringLiteral("new"));
    // With the passwords now filled in, a wrong picture code is still refused and the stored hash
    // does not change.
    dlg.PictureCodeBox()->setText(QStringLiteral("????"));
    dlg.OkButton()->click();
    EXPECT_EQ(Recorder().Messages(),
              QStringList{QStringLiteral("The picture verification code was incorrect!")});
    EXPECT_EQ(State()["accounts"][kNumber.toStdString()]["user_pwd"].asString(),
              Md5Of(QStringLiteral("old")));

    Recorder().Clear();
    dlg.PictureCodeBox()->setText(dlg.PictureCode()->GetCode().toLower());
    dlg.OkButton()->click();
    EXPECT_EQ(Recorder().Notices(), QStringList{QStringLiteral("Password change success")});
    // The only message raised is the success notice.
    EXPECT_EQ(Recorder().Messages(), Recorder().Notices());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // A successful reset also stops the countdown.
    EXPECT_FALSE(dlg.Countdown()->IsRunning());
    QString error;
    EXPECT_EQ(CloudLogin(kNumber, QStringLiteral("new"), error), 0) << error.toStdString();
}

// The Login element of a signed-in user shows the account panel; its profile dialog changes the
// account and cuts a new head picture.
TEST_F(AccountDialogsTest, TheHeadPictureFileDialogSpeaksTheProgramsLanguage) {
    UserInfoUpdateDlg profile;
    QString title;
    QStringList filters;
    // No picker is set here, so the button opens a real file dialog, which the answer reads and
    // then rejects.
    WhileModal([&] { profile.UpdateHeadButton()->click(); },
               [&](QWidget* w) {
                   auto* dialog = qobject_cast<QFileDialog*>(w);
                   ASSERT_TRUE(dialog);
                   title = dialog->windowTitle();
                   filters = dialog->nameFilters();
               });
    EXPECT_EQ(title, QStringLiteral("Open Picture File"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("Picture files(*.bmp)")});
}

TEST_F(AccountDialogsTest, TheLoginElementShowsTheAccountPanelWithProfileAndHeadPicture) {
    AddAccount(QString::fromLatin1(kUser), QString::fromLatin1(kPassword), "me@clinic.cn", "Smile Clinic");
    ASSERT_TRUE(theApp.InitFoldersAndConfig());
    // Sign-in links are reset before registering and again at the end, so no other test finds this
    // frame's hooks.
    FrameLinks() = CFrameLinks();
    RegisterSignInDialog();
    RegisterAccountPanel();
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame());
    // The application points at this stack frame for the test; both pointers are cleared before it
    // goes out of scope.
    theApp.m_pMainFrame = &frame;
    theApp.m_pAppWindow = &frame;
    frame.resize(1200, 800);
    frame.show();
    // Signs in directly through the sign-in steps, without the dialog, before the Login command is
    // checked.
    ASSERT_TRUE(SignInAccount(CSignInInput{QString::fromLatin1(kUser), QString::fromLatin1(kPassword), false},
                              CSignInHooks()));
    // The command state is refreshed before its enabled state is read.
    frame.UpdateCommandUI();
    EXPECT_TRUE(frame.FindCommand(ID_BUTTON_USER_LOGIN)->isEnabled());

    frame.OnCommand(ID_BUTTON_USER_LOGIN);
    auto* panel = qobject_cast<CUserPropertyDlg*>(frame.m_pUserPanel);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    // Under the Login element, right edges together.
    const QRect anchor = frame.LoginButtonRect();
    ASSERT_TRUE(anchor.isValid());
    // QRect::bottom() is the last row inside the rectangle, so top == bottom + 1 puts the panel
    // directly below the button with no gap or overlap.
    EXPECT_EQ(panel->geometry().right(), anchor.right());
    EXPECT_EQ(panel->geometry().top(), anchor.bottom() + 1);
    // It shows the account's lines and the default head picture.
    const QImage shown = panel->grab().toImage();
    EXPECT_EQ(shown.pixelColor(panel->HeadFrame()->geometry().center()).rgb(),
              LoadHeadPicture().pixelColor(256, 256).rgb());

    // "Account setting": the profile dialog with the account's values; a new head picture.
    // The capture reads any picture type the program reads.
    const QString photo = MakeTestFolder(QStringLiteral("photo")) + QStringLiteral("/me.png");
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    ASSERT_TRUE(image.save(photo, "PNG"));
    // The picker returns this path instead of showing a file dialog; it captures photo by
    // reference until TearDown clears it.
    UserInfoUpdateDlg::SetPictureFilePicker([&](QWidget*) { return photo; });
    QString name, clinic, email;
    bool male = false;
    WhileModal(
        [&] { panel->AccountSettingButton()->click(); },
        [&](QWidget* w) {
            auto* profile = qobject_cast<UserInfoUpdateDlg*>(w);
            ASSERT_TRUE(profile);
            name = profile->UserNameBox()->text();
            clinic = profile->ClinicBox()->text();
            email = profile->EmailBox()->text();
            male = profile->MaleButton()->isChecked();
            EXPECT_FALSE(profile->UserNameBox()->isEnabled());
            // The capture: the mouse over the picture, then a double click cuts it out.
            WhileModal([&] { profile->UpdateHeadButton()->click(); },
                       [&](QWidget* c) {
                           auto* capture = qobject_cast<CUserHeadCaptureDlg*>(c);
                           ASSERT_TRUE(capture);
                           // Sized to the picture with its hint above, not over the whole
                           // main window; the picture shows before the mouse moves.
                           EXPECT_EQ(capture->height(), 200 + capture->HintHeight());
                           EXPECT_LT(capture->width(), frame.width());
                           EXPECT_FALSE(capture->HintText().isEmpty());
                           const QPoint centre = capture->rect().center();
                           // The picture's colour shows at the centre before any mouse movement.
                           EXPECT_EQ(capture->grab().toImage().pixelColor(centre), QColor(200, 30, 30));
                           QTest::mouseMove(capture, centre);
                           QTest::mouseDClick(capture, Qt::LeftButton, {}, centre);
                       });
            // A new password that differs from its confirmation is typed again, both boxes.
            profile->OldPasswordBox()->setText(QString::fromLatin1(kPassword));
            profile->NewPasswordBox()->setText(QStringLiteral("one"));
            profile->ConfirmBox()->setText(QStringLiteral("two"));
            // The mismatch clears both new-password boxes but keeps the old password.
            profile->UpdatePasswordButton()->click();
            EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("Password two input inconsistency")});
            EXPECT_TRUE(profile->NewPasswordBox()->text().isEmpty());
            EXPECT_TRUE(profile->ConfirmBox()->text().isEmpty());
            EXPECT_EQ(profile->OldPasswordBox()->text(), QString::fromLatin1(kPassword));
            // Cleared so that the notice check after the dialog sees only the information update.
            Recorder().Clear();
            // The profile changes reach the service and the account.
            profile->FemaleButton()->setChecked(true);
            profile->ClinicBox()->setText(QStringLiteral("New Clinic"));
            profile->UpdateInformationButton()->click();
        });
    // After the profile dialog ends, the panel is hidden.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(name, QString::fromLatin1(kUser));
    EXPECT_EQ(clinic, QStringLiteral("Smile Clinic"));
    EXPECT_EQ(email, QStringLiteral("me@clinic.cn"));
    EXPECT_TRUE(male);
    // The saved head picture is 128 by 128 and the temporary capture file is gone.
    EXPECT_EQ(QImageReader(theApp.GetUserHeadImagePath()).size(), QSize(128, 128));
    EXPECT_FALSE(QFileInfo::exists(theApp.GetTempHeadImagePath()));
    EXPECT_EQ(theApp.m_loginInfo.clinic, QStringLiteral("New Clinic"));
    EXPECT_EQ(theApp.m_loginInfo.gender, 1);
    EXPECT_EQ(Recorder().Notices(), QStringList{QStringLiteral("Update information sucess")});

    // Shown again, the panel draws the new picture and the new clinic.
    frame.OnCommand(ID_BUTTON_USER_LOGIN);
    EXPECT_TRUE(panel->isVisible());
    // Showing the panel again reuses the same widget.
    EXPECT_EQ(frame.m_pUserPanel, panel); // made once
    const QImage again = panel->grab().toImage();
    // A point 60 pixels into the head frame now shows the captured picture's colour.
    EXPECT_EQ(again.pixelColor(panel->HeadFrame()->geometry().topLeft() + QPoint(60, 60)),
              QColor(200, 30, 30));

    // "Switch account" signs out without asking and brings the sign-in dialog; Exit there ends it.
    bool sawSignIn = false;
    // -1 means the sign-in dialog never came up.
    int stateThere = -1;
    WhileModal([&] { panel->SwitchAccountButton()->click(); },
               [&](QWidget* w) {
                   sawSignIn = qobject_cast<CLoginDlg*>(w) != nullptr;
                   // The login state is read while the sign-in dialog is up, that is after signing
                   // out and before any new sign-in.
                   stateThere = theApp.m_loginInfo.state;
                   if (auto* login = qobject_cast<CLoginDlg*>(w))
                       login->ExitButton()->click();
               });
    EXPECT_TRUE(sawSignIn);
    EXPECT_EQ(stateThere, 2);
    EXPECT_FALSE(panel->isVisible());

    // Clears the pointers to the frame before it is destroyed.
    theApp.m_pMainFrame = nullptr;
    theApp.m_pAppWindow = nullptr;
    FrameLinks() = CFrameLinks();
}

} // namespace
