// The modal sign-in dialog: a remembered or typed phone number, the password and its remember box,
// "Sign In" and "Exit", and links to registration and password reset. Constructing it signs the
// program out; it ends with OK only after a complete sign-in.
#pragma once

#include <QDialog>
#include <QImage>
#include <QStringList>

#include <functional>

class CMyStatic;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLoginDlg(QWidget* parent = nullptr);

    // Stand-ins for the registration and password-reset dialogs that the two links run modally
    // (tests); unset, the links run the real dialogs. Their results are not looked at.
    static void SetAccountDialogs(std::function<void(QWidget*)> registerNew,
                                  std::function<void(QWidget*)> forgotPassword);
    // The main window's engine, which reopens its measurement database in the new user data folder.
    static void SetSignInLinks(std::function<int()> reopenMeasurementDb);

    QComboBox* UserBox() const { return m_userName; }
    QLineEdit* PasswordBox() const { return m_password; }
    QCheckBox* RememberBox() const { return m_remember; }
    QPushButton* SignInButton() const { return m_signIn; }
    QPushButton* ExitButton() const { return m_exit; }
    CMyStatic* RegisterLink() const { return m_registerNew; }
    CMyStatic* ForgotLink() const { return m_forgotPassword; }

public slots:
    void OnSignIn();
    void OnExit();
    void OnSelchangeUserName(int index);
    void OnForgotPassword();
    void OnRegisterNew();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void ShowRememberedPassword();
    static void DrawImageInControl(QPainter& painter, const QImage& image, const QRect& control);

    QStringList m_userNames; // remembered users, read once when the dialog is made
    QComboBox* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_remember = nullptr;
    QLineEdit* m_server = nullptr; // hidden; the program's setting names the service
    CMyStatic* m_registerNew = nullptr;
    CMyStatic* m_forgotPassword = nullptr;
    QPushButton* m_signIn = nullptr;
    QPushButton* m_exit = nullptr;
    QLabel* m_rememberLabel = nullptr;
    QImage m_banner, m_userIcon, m_lockIcon;
    QRect m_bannerRect, m_userIconRect, m_lockIconRect;
};
