// A text label that behaves like a link: hand cursor, black text, the hover colour while the mouse
// is over it. A click emits clicked().
#pragma once

#include "core/platform/ColorRef.h"

#include <QLabel>

class CMyStatic : public QLabel {
    Q_OBJECT
public:
    explicit CMyStatic(QWidget* parent = nullptr);
    explicit CMyStatic(const QString& text, QWidget* parent = nullptr);

    void SetHoverTextColor(CColorRef color);
    // Whether the label fills its background (button face outside, highlight while hovered); a
    // label standing on a painted dialog background leaves it off and shows only the text colour.
    void SetFillBackground(bool fill);
    CColorRef GetCurrentTextColor() const { return m_textColor; }
    bool IsHovered() const { return !m_bTrackingArmed; }

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplyColors();

    CColorRef m_hoverTextColor{0xFFFFFF};
    CColorRef m_textColor{0};
    bool m_bTrackingArmed = true; // the mouse is outside
    bool m_bFillBackground = true;
};
