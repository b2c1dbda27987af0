// The sign-in dialog: gathers the phone number, password and remember flag and hands them to the
// sign-in steps; paints its own background, banner and icons.
#include "gui/cloud/LoginDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/app/SignInSteps.h"
#include "gui/cloud/UserPasswordGetDlg.h"
#include "gui/cloud/UserRegisteDlg.h"
#include "gui/widgets/MyStatic.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include <utility>

namespace {

// The dialog's own pixel layout: 494 x 317, on which every control has its place.
constexpr int kWidth = 494;
// kWidth and kHeight also scale every Place position, so changing them moves all controls along
// with the dialog.
constexpr int kHeight = 317;
const QString kCueText = QStringLiteral("Phone number");

// Set through the static setters, shared by every login dialog and kept after it closes; the two
// dialog hooks, left empty, make the links run the real dialogs.
std::function<void(QWidget*)> g_registerNew;
std::function<void(QWidget*)> g_forgotPassword;
std::function<int()> g_reopenMeasurementDb;

QRect Place(int x, int y, int w, int h) {
    // Positions given on a 283 x 182 grid, spread over the dialog's pixels.
    auto sx = [](int v) { return v * kWidth / 283; };
    auto sy = [](int v) { return v * kHeight / 182; };
    // Multiplying before dividing keeps precision and the division truncates: Place(87, 56, 118,
    // 12) gives x 87*494/283 = 151, y 56*317/182 = 97, width 205 and height 20.
    return QRect(sx(x), sy(y), sx(w), sy(h));
}

} // namespace

CLoginDlg::CLoginDlg(QWidget* parent) : QDialog(parent) {
    m_userNames = RememberedUserNames();
    // Whoever was signed in is signed out while the dialog is up.
    SignOutAccount();

    // Frameless: the rounded outline comes from the mask set in resizeEvent and the border drawn
    // in paintEvent.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Sign In"));
    setFixedSize(kWidth, kHeight);

    m_server = new QLineEdit(this);
    m_server->setGeometry(Place(87, 56, 118, 12));

    m_userName = new QComboBox(this);
    m_userName->setEditable(true);
    // Typed names are never added to the list; it holds only remembered users.
    m_userName->setInsertPolicy(QComboBox::NoInsert);
    m_userName->setGeometry(Place(87, 77, 118, 14));
    m_userName->lineEdit()->setPlaceholderText(kCueText);

    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setGeometry(Place(87, 96, 118, 14));

    m_remember = new QCheckBox(this);
    m_remember->setGeometry(Place(69, 118, 10, 10));
    m_rememberLabel = new QLabel(QStringLiteral("Remember password"), this);
    m_rememberLabel->setGeometry(Place(81, 117, 80, 11));
    m_rememberLabel->setBuddy(m_remember);

    m_signIn = new QPushButton(QStringLiteral("Sign In"), this);
    m_signIn->setGeometry(Place(64, 131, 67, 17));
    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setGeometry(Place(138, 131, 67, 17));

    m_forgotPassword = new CMyStatic(QStringLiteral("Forgot password?"), this);
    m_forgotPassword->setGeometry(Place(64, 154, 60, 12));
    m_registerNew = new CMyStatic(QStringLiteral("Registe new"), this);
    m_registerNew->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_registerNew->setGeometry(Place(141, 154, 64, 12));

    m_bannerRect = Place(18, 17, 247, 31);
    m_userIconRect = Place(63, 75, 17, 17);
    m_lockIconRect = Place(63, 94, 17, 17);

    connect(m_signIn, &QPushButton::clicked, this, &CLoginDlg::OnSignIn);
    connect(m_exit, &QPushButton::clicked, this, &CLoginDlg::OnExit);
    // activated fires only on a user's choice, so selecting the configured user in OnInitDialog
    // does not run this slot; OnInitDialog loads that user itself.
    connect(m_userName, qOverload<int>(&QComboBox::activated), this, &CLoginDlg::OnSelchangeUserName);
    connect(m_forgotPassword, &CMyStatic::clicked, this, &CLoginDlg::OnForgotPassword);
    connect(m_registerNew, &CMyStatic::clicked, this, &CLoginDlg::OnRegisterNew);

    // Runs last, once every control exists and is connected.
    OnInitDialog();
}

void CLoginDlg::SetAccountDialogs(std::function<void(QWidget*)> registerNew,
                                  std::function<void(QWidget*)> forgotPassword) {
    g_registerNew = std::move(registerNew);
    g_forgotPassword = std::move(forgotPassword);
}

void CLoginDlg::SetSignInLinks(std::function<int()> reopenMeasurementDb) {
    g_reopenMeasurementDb = std::move(reopenMeasurementDb);
}

void CLoginDlg::OnInitDialog() {
    // An image that stays null is skipped by DrawImageInControl.
    theApp.LoadResourceImage(578, QStringLiteral("PNG"), m_banner);
    theApp.LoadResourceImage(581, QStringLiteral("PNG"), m_userIcon);
    theApp.LoadResourceImage(582, QStringLiteral("PNG"), m_lockIcon);

    QFont underlined = m_registerNew->font();
    underlined.setUnderline(true);
    m_registerNew->setFont(underlined);
    // Both links are shown without a filled background and turn blue under the mouse.
    for (CMyStatic* link : {m_forgotPassword, m_registerNew}) {
        link->SetHoverTextColor(CColorRef::FromRgb(0, 0, 255));
        link->SetFillBackground(false);
    }
    const QString buttonStyle =
        QStringLiteral("QPushButton { background-color: rgb(34,107,248); color: rgb(255,255,255);"
                       " border: none; border-radius: 4px; }"
                       "QPushButton:pressed { background-color: rgb(24,82,200); }");
    for (QPushButton* button : {m_signIn, m_exit}) {
        button->setStyleSheet(buttonStyle);
        button->setCursor(Qt::PointingHandCursor);
        // No button is default or auto-default, so Enter, even with a button focused, reaches
        // keyPressEvent and signs in.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Hidden, yet still given the configured server address below.
    m_server->hide();

    // MatchFixedString compares without case, so names differing only in case are listed once; the
    // list is then sorted ascending.
    for (const QString& name : std::as_const(m_userNames))
        if (m_userName->findText(name, Qt::MatchFixedString) < 0)
            m_userName->addItem(name);
    m_userName->model()->sort(0);

    const QString configured = theApp.m_config.usrName;
    // An empty configured name skips the search. Not found: nothing selected, an empty box and
    // focus there for typing. Found: that user is selected and LoadRememberedUser runs before
    // ShowRememberedPassword reads theApp.m_config.
    const int index = configured.isEmpty() ? -1 : m_userName->findText(configured, Qt::MatchFixedString);
    if (index < 0) {
        m_userName->setCurrentIndex(-1);
        m_userName->setEditText(QString());
        m_userName->setFocus();
    } else {
        m_userName->setCurrentIndex(index);
        LoadRememberedUser(m_userName->itemText(index));
    }
    ShowRememberedPassword();
    if (!theApp.m_config.serverAddr.isEmpty())
        m_server->setText(theApp.m_config.serverAddr);
}

void CLoginDlg::ShowRememberedPassword() {
    // Only a remember value of exactly 1 ticks the box and fills the password; any other value
    // unticks it and empties the password.
    const bool remembered = theApp.m_config.remember == 1;
    m_remember->setChecked(remembered);
    m_password->setText(remembered ? theApp.m_config.usePwd : QString());
}

void CLoginDlg::OnSelchangeUserName(int index) {
    // Index -1, no list item chosen, falls back to the typed text.
    const QString user = index >= 0 ? m_userName->itemText(index) : m_userName->currentText();
    LoadRememberedUser(user);
    ShowRememberedPassword();
}

void CLoginDlg::OnSignIn() {
    CSignInInput input;
    // The user is whatever the combo shows, chosen or typed.
    input.user = m_userName->currentText();
    input.password = m_password->text();
    input.remember = m_remember->isChecked();
    CSignInHooks hooks;
    // SignInAccount gets the cursor switch and the database reopen as hooks; the reopen hook stays
    // empty until SetSignInLinks has set it.
    hooks.waitCursor = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    hooks.reopenMeasurementDb = g_reopenMeasurementDb;
    // Only a successful sign-in closes the dialog with OK; otherwise it stays open.
    if (SignInAccount(input, hooks))
        accept();
}

void CLoginDlg::OnExit() {
    // The caller ends the program on Cancel: at start-up and after a switch of account alike.
    reject();
}

void CLoginDlg::OnForgotPassword() {
    if (g_forgotPassword) {
        g_forgotPassword(this);
        return;
    }
    CUserPasswordGetDlg dlg(this);
    dlg.exec();
}

void CLoginDlg::OnRegisterNew() {
    if (g_registerNew) {
        g_registerNew(this);
        return;
    }
    CUserRegisteDlg dlg(this);
    dlg.exec();
}

// Both keys are accepted here, so QDialog's own handling, which would reject on Escape, never sees
// them.
void CLoginDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape: // Escape never closes the dialog: only Exit does
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: // Enter anywhere signs in
        event->accept();
        OnSignIn();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CLoginDlg::resizeEvent(QResizeEvent* event) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 15, 15);
    // The mask is rebuilt from the current rect at each resize; its corner radius of 15 matches
    // the outline paintEvent draws.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    QDialog::resizeEvent(event);
}

void CLoginDlg::showEvent(QShowEvent* event) {
    // Centred on the main window when there is one, else on the screen.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    // An owner that is this dialog itself, or none, gives the screen's available area; no screen
    // gives an invalid area and the dialog stays where it is.
    const QRect area = owner && owner != this ? owner->frameGeometry()
                                              : (screen() ? screen()->availableGeometry() : QRect());
    // Aligns the centres: over an owner frame of 1280 x 800 at (0, 0), centre (639, 399), and the
    // dialog's centre (246, 158), the dialog moves to (393, 241).
    if (area.isValid())
        move(area.center() - rect().center());
    QDialog::showEvent(event);
}

void CLoginDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0.0, QColor(222, 234, 252));
    background.setColorAt(1.0, QColor(250, 252, 255));
    painter.fillRect(rect(), background);
    painter.setPen(QColor(180, 198, 228));
    // Inset by half a pixel so the one-pixel antialiased outline falls fully inside the masked
    // area.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
    DrawImageInControl(painter, m_banner, m_bannerRect);
    DrawImageInControl(painter, m_userIcon, m_userIconRect);
    DrawImageInControl(painter, m_lockIcon, m_lockIconRect);
}

void CLoginDlg::DrawImageInControl(QPainter& painter, const QImage& image, const QRect& control) {
    // A null image or an invalid rect draws nothing, which also keeps the ratios below from
    // dividing by a zero width.
    if (image.isNull() || !control.isValid())
        return;
    // The smaller ratio fits the whole image inside the control with its aspect kept: a 100 x 50
    // image in a 60 x 60 control scales by 0.6 to about 60 x 30, centred with about 15 pixels
    // above and below.
    const double scale =
        std::min(double(control.width()) / image.width(), double(control.height()) / image.height());
    const QPointF centre = QRectF(control).center();
    const double w = image.width() * scale, h = image.height() * scale;
    const QRect target(QPoint(int(centre.x() - w / 2), int(centre.y() - h / 2)),
                       QPoint(int(centre.x() + w / 2), int(centre.y() + h / 2)));
    painter.drawImage(target, image);
}
