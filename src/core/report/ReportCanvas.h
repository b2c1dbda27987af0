// The few drawing calls the result views and the PDF report make. The dialog draws through a
// painter, the PDF report onto a page, and tests record the calls to check the layout.
#pragma once

#include "core/platform/ColorRef.h"

#include <QString>

class IReportCanvas {
public:
    virtual ~IReportCanvas() = default;

    // Selects a font by family ("Courier New" on screen, the PDF report's title and table fonts) and size:
    // the character height in pixels on screen, points in a PDF.
    virtual void SetFont(const QString& family, double size) = 0;
    virtual double TextWidth(const QString& text) = 0;
    // Text at (x, y) in the colour: (x, y) is its top left on screen, the start of its baseline
    // in a PDF.
    virtual void DrawText(double x, double y, const QString& text, CColorRef colour) = 0;
    virtual void DrawLine(double x1, double y1, double x2, double y2, CColorRef colour, double width) = 0;
};
