// The report canvas of the screen and of saved images: the drawing calls of the result views on a
// QPainter, in pixels.
#pragma once

#include "core/report/ReportCanvas.h"

class QPainter;

class CPainterReportCanvas : public IReportCanvas {
public:
    // The painter must stay active while the canvas is used.
    explicit CPainterReportCanvas(QPainter& painter);

    // A normal-weight font of that family, `size` pixels high; a missing Courier falls back to
    // another monospace font.
    void SetFont(const QString& family, double size) override;
    double TextWidth(const QString& text) override;
    // (x, y) is the text's top left: its baseline lies one ascent lower.
    void DrawText(double x, double y, const QString& text, CColorRef colour) override;
    void DrawLine(double x1, double y1, double x2, double y2, CColorRef colour, double width) override;

private:
    QPainter& m_painter;
};
