// A frame showing a ready-made picture.
#include "gui/view/PictureFrame.h"

#include <QPainter>

CPictureFrame::CPictureFrame(QWidget* parent) : QWidget(parent) {
    // The picture covers the whole frame; the window behind it never needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPictureFrame::SetPicture(const QImage& picture) {
    if (picture == m_picture)
        return;
    m_picture = picture;
    update();
}

void CPictureFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(200, 200, 200));
    if (!m_picture.isNull())
        painter.drawImage(0, 0, m_picture);
}
