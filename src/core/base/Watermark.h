// The watermark stamped on exported images, as the settings record configures it.
#pragma once

#include "core/base/AppPaths.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

class QFont;
class QImage;
class QPainterPath;

// Stamps the configured watermark (picture over text) 50 pixels in from the corner (the image's
// width and height) when it is switched on.
void DrawWatermark(QImage& image, QPointF corner, const CAppConfig& config = AppConfigRecord());
// Width and height of the bounds of the text's glyph outlines in that font.
QSizeF MeasureWatermarkText(const QFont& font, const QString& text);
// The text's glyph outlines with the top left of their bounds at the origin; empty without an
// application object (no font database) or without text.
QPainterPath WatermarkTextOutline(const QFont& font, const QString& text);
// The configured picture as the camera took it; a null image for no path or an unreadable file.
QImage ReadWatermarkPicture(const QString& path);
