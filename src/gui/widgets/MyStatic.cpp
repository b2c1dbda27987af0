// Link label.
#include "gui/widgets/MyStatic.h"

#include <QMouseEvent>
#include <QPalette>

CMyStatic::CMyStatic(QWidget* parent) : CMyStatic(QString(), parent) {}

CMyStatic::CMyStatic(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    ApplyColors();
}

void CMyStatic::SetHoverTextColor(CColorRef color) {
    m_hoverTextColor = color;
}

void CMyStatic::SetFillBackground(bool fill) {
    m_bFillBackground = fill;
    ApplyColors();
}

void CMyStatic::enterEvent(QEnterEvent* event) {
    // Clearing the flag marks the label as hovered, so ApplyColors picks the highlight background;
    // the text takes the hover colour (set by SetHoverTextColor) until the mouse leaves.
    m_bTrackingArmed = false;
    m_textColor = m_hoverTextColor;
    ApplyColors();
    QLabel::enterEvent(event);
}

void CMyStatic::leaveEvent(QEvent* event) {
    m_bTrackingArmed = true;
    // Leaving restores the same text colour m_textColor starts with, and the button-face
    // background.
    m_textColor = CColorRef(0);
    ApplyColors();
    QLabel::leaveEvent(event);
}

void CMyStatic::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the label counts, so pressing, dragging out and releasing elsewhere
    // emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void CMyStatic::ApplyColors() {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, m_textColor.ToQColor());
    // A fresh QPalette supplies both background colours, not the label's own palette, which this
    // method rewrites on every call.
    const QPalette system;
    pal.setColor(QPalette::Window,
                 m_bTrackingArmed ? system.color(QPalette::Button) : system.color(QPalette::Highlight));
    setPalette(pal);
    // With autofill off, the Window colour set above is never painted and only the text colour
    // shows.
    setAutoFillBackground(m_bFillBackground);
    update();
}
