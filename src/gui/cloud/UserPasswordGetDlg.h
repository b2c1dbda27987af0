// The modal "Password Get" dialog: an SMS code sent to the account's number and a picture code set
// a new password on the service. It signs nobody in and changes nothing on this computer.
#pragma once

#include <QDialog>

class CMyEdit;
class CSkinValidateCode;
class CSmsCountdown;
class QLineEdit;
class QPushButton;

class CUserPasswordGetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUserPasswordGetDlg(QWidget* parent = nullptr);

    CMyEdit* PhoneBox() const { return m_phone; }
    CMyEdit* SmsCodeBox() const { return m_smsCode; }
    QLineEdit* PasswordBox() const { return m_password; }
    QLineEdit* ConfirmBox() const { return m_confirm; }
    QLineEdit* PictureCodeBox() const { return m_pictureCode; }
    CSkinValidateCode* PictureCode() const { return m_validateCode; }
    QPushButton* GetCodeButton() const { return m_getCode; }
    QPushButton* NextPictureButton() const { return m_nextPicture; }
    QPushButton* OkButton() const { return m_ok; }
    CSmsCountdown* Countdown() const { return m_countdown; }

public slots:
    void OnGetVerificationCode();
    void OnResetPassword();
    void OnNextPicture();
    void reject() override; // Cancel and Escape: the countdown stops

private:
    void OnInitDialog();

    CMyEdit* m_phone = nullptr;
    CMyEdit* m_smsCode = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLineEdit* m_pictureCode = nullptr;
    CSkinValidateCode* m_validateCode = nullptr;
    QPushButton* m_getCode = nullptr;
    QPushButton* m_nextPicture = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    CSmsCountdown* m_countdown = nullptr;
};
