// The modal profile dialog "User Information Update Dialog": the head picture and its update, the
// email, clinic and gender, and the password change of the signed-in account.
#pragma once

#include <QDialog>

#include <functional>

class CHeadPictureFrame;
class QLineEdit;
class QPushButton;
class QRadioButton;

class UserInfoUpdateDlg : public QDialog {
    Q_OBJECT
public:
    explicit UserInfoUpdateDlg(QWidget* parent = nullptr);

    // Asks for the picture file to cut the head picture from; empty when cancelled. Unset: a file
    // dialog of every picture type the image plugins read.
    static void SetPictureFilePicker(std::function<QString(QWidget* parent)> picker);

    QLineEdit* UserNameBox() const { return m_userName; }
    QRadioButton* MaleButton() const { return m_male; }
    QRadioButton* FemaleButton() const { return m_female; }
    QLineEdit* ClinicBox() const { return m_clinic; }
    QLineEdit* EmailBox() const { return m_email; }
    QLineEdit* OldPasswordBox() const { return m_oldPassword; }
    QLineEdit* NewPasswordBox() const { return m_newPassword; }
    QLineEdit* ConfirmBox() const { return m_confirm; }
    QPushButton* UpdateInformationButton() const { return m_updateInformation; }
    QPushButton* UpdatePasswordButton() const { return m_updatePassword; }
    QPushButton* UpdateHeadButton() const { return m_updateHead; }
    CHeadPictureFrame* HeadFrame() const { return m_head; }

public slots:
    void OnUpdateHeadPicture();
    void OnUpdateInformation();
    void OnUpdatePassword();

private:
    void OnInitDialog();

    CHeadPictureFrame* m_head = nullptr;
    QPushButton* m_updateHead = nullptr;
    QLineEdit* m_userName = nullptr;
    QRadioButton* m_male = nullptr;
    QRadioButton* m_female = nullptr;
    QLineEdit* m_clinic = nullptr;
    QLineEdit* m_email = nullptr;
    QPushButton* m_updateInformation = nullptr;
    QLineEdit* m_oldPassword = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_updatePassword = nullptr;
    QPushButton* m_exit = nullptr;
};
