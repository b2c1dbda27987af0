// The result views drawn with a QPainter.
#include "core/report/PainterReportCanvas.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Linux rarely has the Courier fonts, and the column layout relies on a fixed pitch. Font matching
// finds a stand-in only where the font configuration names one for "monospace", so an installed
// fixed-pitch face is chosen here (DejaVu Sans Mono when it is there).
QString FixedPitchFamily(const QString& family) {
    if (QFontDatabase::hasFamily(family) && QFontDatabase::isFixedPitch(family))
        return family;
    static const QString standIn = [] {
        const QString preferred = QStringLiteral("DejaVu Sans Mono");
        if (QFontDatabase::hasFamily(preferred))
            return preferred;
        for (const QString& f : QFontDatabase::families())
            if (QFontDatabase::isFixedPitch(f) && QFontDatabase::isScalable(f))
                return f;
        return QString();
    }();
    return standIn.isEmpty() ? family : standIn;
}

} // namespace

CPainterReportCanvas::CPainterReportCanvas(QPainter& painter) : m_painter(painter) {}

void CPainterReportCanvas::SetFont(const QString& family, double size) {
    const bool courier = family == QLatin1String("Courier New") || family == QLatin1String("Courier");
    QFont font(courier ? FixedPitchFamily(family) : family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(QFont::Normal);
    if (courier) {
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
