// The account panel: a small window under the main window's Login element that shows the head
// picture, the user name, clinic and email of the signed-in account, with "Account setting" (the
// profile dialog) and "Switch account" (sign out, then the sign-in dialog). The main window makes
// it once and shows it again at each press of Login.
#pragma once

#include <QDialog>
#include <QRect>

#include <functional>

class CHeadPictureFrame;
class QPushButton;

class CUserPropertyDlg : public QDialog {
    Q_OBJECT
public:
    // `anchor` gives the Login element's rectangle in screen pixels: the panel's right edge is its
    // right edge and its top is the element's bottom.
    CUserPropertyDlg(std::function<QRect()> anchor, QWidget* parent);

    QPushButton* AccountSettingButton() const { return m_accountSetting; }
    QPushButton* SwitchAccountButton() const { return m_switchAccount; }
    CHeadPictureFrame* HeadFrame() const { return m_head; }

public slots:
    void OnAccountSetting();
    void OnSwitchAccount();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The account's lines right of the head picture.
    void DrawAccountText(QPainter& painter);
    QFont NameFont() const;

    std::function<QRect()> m_anchor;
    CHeadPictureFrame* m_head = nullptr;
    QPushButton* m_accountSetting = nullptr;
    QPushButton* m_switchAccount = nullptr;
};

// Registers the panel as the one the main window's Login element shows while signed in.
void RegisterAccountPanel();
