// The result views drawn with a QPainter.
#include "core/report/PainterReportCanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

CPainterReportCanvas::CPainterReportCanvas(QPainter& painter) : m_painter(painter) {}

void CPainterReportCanvas::SetFont(const QString& family, double size) {
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(QFont::Normal);
    // Linux rarely has the Courier fonts; the hint lets font matching pick another fixed-pitch one,
    // which the column layout relies on.
    if (family == QLatin1String("Courier New") || family == QLatin1String("Courier")) {
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    m_painter.setFont(font);
}

double CPainterReportCanvas::TextWidth(const QString& text) {
    return QFontMetricsF(m_painter.font(), m_painter.device()).horizontalAdvance(text);
}

void CPainterReportCanvas::DrawText(double x, double y, const QString& text, CColorRef colour) {
    const QFontMetricsF metrics(m_painter.font(), m_painter.device());
    m_painter.setPen(colour.ToQColor());
    m_painter.drawText(QPointF(x, y + metrics.ascent()), text);
}

void CPainterReportCanvas::DrawLine(double x1, double y1, double x2, double y2, CColorRef colour,
                                    double width) {
    QPen pen(colour.ToQColor());
    pen.setWidthF(width);
    m_painter.setPen(pen);
    m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}
