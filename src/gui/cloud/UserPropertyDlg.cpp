// The account panel.
#include "gui/cloud/UserPropertyDlg.h"

#include "core/app/AppWindow.h"
#include "core/app/PlovitanApp.h"
#include "core/cloud/HeadPicture.h"
#include "core/platform/Format.h"
#include "gui/cloud/HeadPictureFrame.h"
#include "gui/cloud/UserInfoUpdateDlg.h"
#include "gui/shell/FrameLinks.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

// The panel's own size and the places of its frame and buttons, in pixels.
constexpr int kWidth = 400;
constexpr int kHeight = 225;
constexpr int kLeft = 22;
constexpr int kFrameTop = 24;
constexpr int kTextGap = 10;
// Pixel size of the user-name font that NameFont builds, used for both measuring and drawing the
// name.
constexpr int kNameHeight = 36;

// Built from theApp.m_loginInfo at each call, so the text follows whichever account is signed in
// when the panel is shown or painted.
QString ClinicLine() {
    return FormatText(QStringLiteral("Clinic: %s"), {Arg(theApp.m_loginInfo.clinic)});
}

QString EmailLine() {
    return FormatText(QStringLiteral("Email: %s"), {Arg(theApp.m_loginInfo.email)});
}

} // namespace

CUserPropertyDlg::CUserPropertyDlg(std::function<QRect()> anchor, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), m_anchor(std::move(anchor)) {
    setWindowTitle(QStringLiteral("Account"));
    m_head = new CHeadPictureFrame(this);
    m_head->move(kLeft, kFrameTop);
    m_accountSetting = new QPushButton(QStringLiteral("Account setting"), this);
    m_switchAccount = new QPushButton(QStringLiteral("Switch account"), this);
    // The buttons stack from 10 px under the head frame, each as wide as the frame and 8 px apart;
    // y ends 8 px below the last button.
    int y = kFrameTop + kHeadFrameSide + 10;
    for (QPushButton* button : {m_accountSetting, m_switchAccount}) {
        button->setAutoDefault(false);
        button->setGeometry(kLeft, y, kHeadFrameSide, button->sizeHint().height());
        y += button->sizeHint().height() + 8;
    }
    // The height is at least kHeight, or 16 px below the last button when the buttons reach
    // further down.
    resize(kWidth, std::max(kHeight, y + 8));
    connect(m_accountSetting, &QPushButton::clicked, this, &CUserPropertyDlg::OnAccountSetting);
    connect(m_switchAccount, &QPushButton::clicked, this, &CUserPropertyDlg::OnSwitchAccount);
}

QFont CUserPropertyDlg::NameFont() const {
    // Arial is asked for, with a sans-serif style hint for the fallback when it is missing.
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kNameHeight);
    font.setWeight(QFont::Normal);
    return font;
}

void CUserPropertyDlg::showEvent(QShowEvent* event) {
    // Wide enough for the account's lines, then under the Login element, right edges together.
    const int textLeft = kLeft + kHeadFrameSide + kTextGap;
    // Measured with the same fonts DrawAccountText uses: the name in NameFont, the clinic and
    // email lines in the panel's own font.
    const int textWidth = std::max({QFontMetrics(NameFont()).horizontalAdvance(theApp.m_loginInfo.user_name),
                                    fontMetrics().horizontalAdvance(ClinicLine()),
                                    fontMetrics().horizontalAdvance(EmailLine())});
    // The width is at least kWidth; for example, with text 300 px wide it is textLeft + 300 + 22,
    // keeping a kLeft margin on the right.
    resize(std::max(kWidth, textLeft + textWidth + kLeft), height());
    if (m_anchor) {
        const QRect anchor = m_anchor();
        if (anchor.isValid())
            move(anchor.right() + 1 - width(), anchor.bottom() + 1);
    }
    QDialog::showEvent(event);
}

void CUserPropertyDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(180, 190, 205));
    // Shrinking by one pixel keeps the one-pixel outline's right and bottom edges inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    DrawAccountText(painter);
}

void CUserPropertyDlg::DrawAccountText(QPainter& painter) {
    const QRect frame = m_head->geometry();
    const int x = frame.right() + 1 + kTextGap;
    const int y0 = frame.top() + kTextGap;
    const QFont name = NameFont();
    // The rows are spaced by the name font's height: the name at y0, the clinic at y0 + 2h and the
    // email at y0 + 3h, which leaves one empty row after the name.
    const int h = QFontMetrics(name).height();
    painter.setFont(name);
    painter.setPen(Qt::black);
    painter.drawText(QRect(x, y0, width() - x, h), Qt::AlignLeft | Qt::AlignTop,
                     theApp.m_loginInfo.user_name);
    painter.setFont(font());
    painter.setPen(QColor(100, 100, 100));
    painter.drawText(QRect(x, y0 + 2 * h, width() - x, h), Qt::AlignLeft | Qt::AlignTop, ClinicLine());
    painter.drawText(QRect(x, y0 + 3 * h, width() - x, h), Qt::AlignLeft | Qt::AlignTop, EmailLine());
}

void CUserPropertyDlg::OnAccountSetting() {
    // The panel hides before the modal profile dialog opens, which runs over the panel's parent.
    hide();
    UserInfoUpdateDlg dlg(parentWidget());
    dlg.exec();
}

void CUserPropertyDlg::OnSwitchAccount() {
    hide();
    // The keep-alive timer is stopped before the main window is asked to switch.
    theApp.StopKeepAliveTimer();
    // The main window signs out, closes what is open and shows the sign-in dialog; no question.
    if (theApp.m_pAppWindow)
        theApp.m_pAppWindow->SwitchAccount();
}

void RegisterAccountPanel() {
    // Stores a factory; each call builds a new panel with the given anchor and parent.
    FrameLinks().createUserPanel = [](std::function<QRect()> anchor, QWidget* parent) -> QWidget* {
        return new CUserPropertyDlg(std::move(anchor), parent);
    };
}
