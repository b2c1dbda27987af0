// Small steps of the digitizing view's image export: the enlargement of the canvas and writing a
// picture so that a good file is never replaced by a half-written one.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QImage;
struct superimpose_region_def;

// 2 from 1000 pixels of width on, else the small-canvas factor (4 or 5, by export).
int ExportScaleFactor(int width, int smallFactor);
// Writes the image in the format ("png", "jpg", "bmp") through a temporary file renamed over the
// target; false when anything failed (the target is then as it was).
bool WriteImageFile(const QImage& image, const QString& path, const char* format);
// The format WriteImageFile takes for a MIME type of the exports: "png", "bmp", else "jpg".
const char* ImageFormatForMime(const QString& mimeType);
// Shows "Failed to save image in '%s' file!" with the path.
void ReportImageSaveFailed(const QString& path);
// WriteImageFile, reporting a failure.
bool WriteExportImage(const QImage& image, const QString& path, const char* format);

// The part of a whole-canvas picture that shows one superimposition region: its pane fractions of
// the canvas, the rows of the first three regions one screen (1 / pane rows) high.
QRect RegionCutOut(const superimpose_region_def& region, QSize canvas, int paneRowCount);
// The file of one region's picture: the chosen path with the region's label before the part from
// its last "." on (the label at the end when the name has no ".").
QString RegionImagePath(const QString& chosenPath, const QString& label);
