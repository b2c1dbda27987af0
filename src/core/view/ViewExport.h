// Small steps of the digitizing view's image export: the enlargement of the canvas and writing a
// picture so that a good file is never replaced by a half-written one.
#pragma once

#include <QString>

class QImage;

// 2 from 1000 pixels of width on, else the small-canvas factor (4 or 5, by export).
int ExportScaleFactor(int width, int smallFactor);
// Writes the image in the format ("png", "jpg", "bmp") through a temporary file renamed over the
// target; false when anything failed (the target is then as it was).
bool WriteImageFile(const QImage& image, const QString& path, const char* format);
