// The head picture capture dialog; the frame's geometry and the saving are the core's.
#include "gui/cloud/UserHeadCaptureDlg.h"

#include "core/app/PlovitanApp.h"
#include "gui/shell/IMainWindow.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

CUserHeadCaptureDlg::CUserHeadCaptureDlg(const QString& path, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_path(path) {
    setWindowTitle(QStringLiteral("Head picture"));
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    resize(670, 500);
}

void CUserHeadCaptureDlg::showEvent(QShowEvent* event) {
    // It covers the main window.
    if (IMainWindow* frame = MainWindow())
        setGeometry(frame->Window()->geometry());
    QDialog::showEvent(event);
}

void CUserHeadCaptureDlg::UpdateFrame() {
    const QSize picture = QImageReader(m_path).size();
    m_crop.Layout(size(), picture.isValid() ? picture : QSize());
    if (m_bMouseSeen)
        m_crop.PlaceFrame(m_mouse);
}

void CUserHeadCaptureDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_bMouseSeen)
        return;
    if (!QFileInfo(m_path).isFile()) {
        painter.drawText(
            rect(), Qt::AlignCenter,
            theApp.LangText(QString::fromUtf8("加载头像图片失败！请按“ESC”键退出！"),
                            QStringLiteral("Load head picture failed! Please press 'ESC' key to exit!")));
        return;
    }
    QImage picture;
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
    m_mouse = event->position().toPoint();
    m_bMouseSeen = true;
    UpdateFrame();
    update();
}

void CUserHeadCaptureDlg::wheelEvent(QWheelEvent* event) {
    UpdateFrame();
    m_crop.Wheel(event->angleDelta().y());
    UpdateFrame();
    update();
    event->accept();
}

void CUserHeadCaptureDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    QDialog::mouseDoubleClickEvent(event);
    m_mouse = event->position().toPoint();
    m_bMouseSeen = true;
    UpdateFrame();
    if (!m_crop.HasFrame())
        return;
    SaveCapturedHeadPicture(m_path, m_crop.Crop());
    accept();
}
