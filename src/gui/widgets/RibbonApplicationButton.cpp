// The ribbon's application button.
#include "gui/widgets/RibbonApplicationButton.h"

#include <QMouseEvent>
#include <QPainter>

CMyRibbonApplicationButton::CMyRibbonApplicationButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // WA_Hover repaints the button when the pointer enters or leaves it, so the glow that
    // paintEvent draws under the pointer follows it.
    setAttribute(Qt::WA_Hover);
    SetImageSize(QSize(45, 45));
}

void CMyRibbonApplicationButton::SetImage(const QImage& image) {
    m_image = image;
    update();
}

void CMyRibbonApplicationButton::SetImageSize(const QSize& size) {
    // Fixes the whole button's size, not only the picture's; paintEvent scales the picture into a
    // square 3 pixels inside each edge.
    setFixedSize(size);
}

void CMyRibbonApplicationButton::OnLButtonDown(const QPoint&) {}

void CMyRibbonApplicationButton::OnLButtonDblClk(const QPoint&) {}

// The press goes no further than OnLButtonDown: QToolButton never sees it, so the button is never
// drawn down and emits no click.
void CMyRibbonApplicationButton::mousePressEvent(QMouseEvent* event) {
    OnLButtonDown(event->position().toPoint());
    event->accept();
}

void CMyRibbonApplicationButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void CMyRibbonApplicationButton::mouseDoubleClickEvent(QMouseEvent* event) {
    OnLButtonDblClk(event->position().toPoint());
    event->accept();
}

void CMyRibbonApplicationButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the 45 by 45 default, the circle is 43 by 43 and the picture is scaled into the 39 by
    // 39 square inside it.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (underMouse()) {
        QRadialGradient glow(circle.center(), circle.width() / 2);
        glow.setColorAt(0.0, QColor(255, 230, 150, 220));
        glow.setColorAt(1.0, QColor(255, 190, 80, 120));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(circle);
    }
    if (!m_image.isNull())
        painter.drawImage(circle.adjusted(2, 2, -2, -2), m_image);
}
