// The head picture frame.
#include "gui/cloud/HeadPictureFrame.h"

#include "core/cloud/HeadPicture.h"

#include <QPainter>

CHeadPictureFrame::CHeadPictureFrame(QWidget* parent) : QFrame(parent) {
    // Fixed to kHeadFrameSide on both sides, so every paint hands HeadPictureRect the same square.
    setFixedSize(kHeadFrameSide, kHeadFrameSide);
}

void CHeadPictureFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // Loaded at every paint; a null picture leaves only the bare frame.
    const QImage picture = LoadHeadPicture();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(HeadPictureRect(picture.size(), rect()), picture);
}
