// The modal "New user register" dialog: a picture code unlocks "Get SMS code", the service sends
// an SMS code, and the number registers with that code, a password, an email and a clinic. It
// creates the user's login folder and does not sign in.
#pragma once

#include <QDialog>

class CMyEdit;
class CSkinValidateCode;
class CSmsCountdown;
class QLineEdit;
class QPushButton;

class CUserRegisteDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUserRegisteDlg(QWidget* parent = nullptr);

    CMyEdit* PhoneBox() const { return m_phone; }
    CMyEdit* SmsCodeBox() const { return m_smsCode; }
    QLineEdit* PasswordBox() const { return m_password; }
    QLineEdit* ConfirmBox() const { return m_confirm; }
    QLineEdit* PictureCodeBox() const { return m_pictureCode; }
    QLineEdit* EmailBox() const { return m_email; }
    QLineEdit* ClinicBox() const { return m_clinic; }
    CSkinValidateCode* PictureCode() const { return m_validateCode; }
    QPushButton* GetSmsButton() const { return m_getSms; }
    QPushButton* NextPictureButton() const { return m_nextPicture; }
    QPushButton* RegisteButton() const { return m_registe; }
    CSmsCountdown* Countdown() const { return m_countdown; }

public slots:
    void OnGetSmsCode();
    void OnRegiste();
    void OnNextPicture();
    void OnChangeVerifyCode();
    void reject() override; // Cancel and Escape: the countdown stops

private:
    void OnInitDialog();

    CMyEdit* m_phone = nullptr;
    CMyEdit* m_smsCode = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLineEdit* m_pictureCode = nullptr;
    CSkinValidateCode* m_validateCode = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_clinic = nullptr;
    QPushButton* m_getSms = nullptr;
    QPushButton* m_nextPicture = nullptr;
    QPushButton* m_registe = nullptr;
    QPushButton* m_cancel = nullptr;
    CSmsCountdown* m_countdown = nullptr;
};
