// The head picture capture dialog; the frame's geometry and the saving are the core's.
#include "gui/cloud/UserHeadCaptureDlg.h"

#include "core/app/PlovitanApp.h"
#include "gui/shell/IMainWindow.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

namespace {

// Room for the hint on one or two lines, and the share of the main window the picture may take.
constexpr int kMinimumWidth = 520;
constexpr double kLargestShare = 0.85;

} // namespace

CUserHeadCaptureDlg::CUserHeadCaptureDlg(const QString& path, QWidget* parent)
    : QDialog(parent), m_path(path) {
    setWindowTitle(theApp.LangText(QString::fromUtf8("头像图片"), QStringLiteral("Head picture")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    resize(670, 500);
}

QString CUserHeadCaptureDlg::HintText() const {
    return theApp.LangText(
        QString::fromUtf8("在图片上移动鼠标放置红框，滚动滚轮改变红框大小，双击将框内部分设为头像；"
                          "按Esc键取消。"),
        QStringLiteral("Move the mouse over the picture to place the red frame, turn the "
                       "wheel to change its size, double-click to take the framed part as "
                       "your head picture; press Esc to cancel."));
}

int CUserHeadCaptureDlg::HintHeight() const {
    // Three line spacings hold the hint's one or two wrapped lines with some space around them;
    // every picture-area coordinate is shifted down by this band.
    return 3 * fontMetrics().lineSpacing();
}

QSize CUserHeadCaptureDlg::AreaSize() const {
    return QSize(width(), std::max(0, height() - HintHeight()));
}

QPoint CUserHeadCaptureDlg::ToArea(const QPoint& client) const {
    return client - QPoint(0, HintHeight());
}

void CUserHeadCaptureDlg::showEvent(QShowEvent* event) {
    // As large as the picture (shrunk to fit over the main window), centred over it.
    QRect room;
    // The room is the main window's geometry, else the primary screen's free area; with neither
    // valid, the dialog keeps the 670×500 size set in the constructor.
    if (IMainWindow* frame = MainWindow())
        room = frame->Window()->geometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        room = screen->availableGeometry();
    if (room.isValid()) {
        // Example: a 1000×800 main window and a 60-pixel hint give at most 850×620 for the
        // picture, so a 1200×900 picture scales to 826×620 and the dialog becomes 826×680.
        const QSize largest(int(room.width() * kLargestShare),
                            int(room.height() * kLargestShare) - HintHeight());
        QSize picture = QImageReader(m_path).size();
        // A file whose size can't be read still gets a 520×260 area, which leaves room for the
        // failure message.
        if (!picture.isValid())
            picture = QSize(kMinimumWidth, kMinimumWidth / 2);
        if (picture.width() > largest.width() || picture.height() > largest.height())
            picture.scale(largest, Qt::KeepAspectRatio);
        // A narrow picture still gets a dialog at least 520 wide, so the hint fits; the height is
        // the picture plus the hint band.
        resize(std::max(picture.width(), kMinimumWidth), picture.height() + HintHeight());
        move(room.center() - rect().center());
    }
    QDialog::showEvent(event);
}

void CUserHeadCaptureDlg::UpdateFrame() {
    const QSize picture = QImageReader(m_path).size();
    // The layout is redone from the current area size on every call, so the frame follows a
    // resized dialog; an unreadable size is passed as an empty QSize.
    m_crop.Layout(AreaSize(), picture.isValid() ? picture : QSize());
    // Until the mouse has moved over the dialog, only the picture is laid out and no frame is
    // placed.
    if (m_bMouseSeen)
        m_crop.PlaceFrame(m_mouse);
}

void CUserHeadCaptureDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    const int hint = HintHeight();
    const int margin = fontMetrics().averageCharWidth();
    painter.drawText(QRect(margin, 0, width() - 2 * margin, hint), Qt::AlignCenter | Qt::TextWordWrap,
                     HintText());
    // From here the painter uses area coordinates, the same ones ToArea gives for mouse positions.
    painter.translate(0, hint);
    const QRect area(QPoint(0, 0), AreaSize());
    // With no such file, only the message is drawn; the dialog stays open until Escape.
    if (!QFileInfo(m_path).isFile()) {
        painter.drawText(
            area, Qt::AlignCenter,
            theApp.LangText(QString::fromUtf8("加载头像图片失败！请按“ESC”键退出！"),
                            QStringLiteral("Load head picture failed! Please press 'ESC' key to exit!")));
        return;
    }
    QImage picture;
    // A file that exists but doesn't load as an image leaves the area empty.
    if (!picture.load(m_path) || picture.isNull())
        return;
    UpdateFrame();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_crop.Shown(), picture);
    if (m_crop.HasFrame()) {
        painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_crop.Frame());
    }
}

void CUserHeadCaptureDlg::mouseMoveEvent(QMouseEvent* event) {
    m_mouse = ToArea(event->position().toPoint());
    m_bMouseSeen = true;
    UpdateFrame();
    update();
}

void CUserHeadCaptureDlg::wheelEvent(QWheelEvent* event) {
    // Laying out before the wheel step lets it work on the current frame; laying out again
    // afterwards places the resized frame at the last mouse position.
    UpdateFrame();
    m_crop.Wheel(event->angleDelta().y());
    UpdateFrame();
    update();
    event->accept();
}

void CUserHeadCaptureDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    QDialog::mouseDoubleClickEvent(event);
    // The position comes from the double click itself, so the saved frame is where the user
    // clicked even if no move was seen before.
    m_mouse = ToArea(event->position().toPoint());
    m_bMouseSeen = true;
    UpdateFrame();
    // Without a frame nothing is saved and the dialog stays open.
    if (!m_crop.HasFrame())
        return;
    SaveCapturedHeadPicture(m_path, m_crop.Crop());
    accept();
}
