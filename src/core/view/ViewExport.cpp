// Canvas factor and safe image writing of the view's exports.
#include "core/view/ViewExport.h"

#include "core/base/Lang.h"
#include "core/platform/FileHelpers.h"
#include "core/view/SuperimposeModel.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

int ExportScaleFactor(int width, int smallFactor) {
    // The bound is inclusive: a width of 1000 gets 2, and a width of 999 gets the small factor.
    return width >= 1000 ? 2 : smallFactor;
}

bool WriteImageFile(const QImage& image, const QString& path, const char* format) {
    if (image.isNull() || path.isEmpty())
        return false;
    // QSaveFile writes beside the target and replaces it only on commit; cancelWriting drops the
    // partial data, so the old file stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

const char* ImageFormatForMime(const QString& mimeType) {
    if (mimeType == QLatin1String("image/png"))
        return "png";
    if (mimeType == QLatin1String("image/bmp"))
        return "bmp";
    // Any other type, an empty one included, falls back to JPEG.
    return "jpg";
}

void ReportImageSaveFailed(const QString& path) {
    LangMessageBoxStr(QStringLiteral("保存图像文件 '%s' 失败！"),
                      QStringLiteral("Failed to save image in '%s' file!"), path);
}

bool WriteExportImage(const QImage& image, const QString& path, const char* format) {
    if (WriteImageFile(image, path, format))
        return true;
    ReportImageSaveFailed(path);
    return false;
}

QRect RegionCutOut(const superimpose_region_def& region, QSize canvas, int paneRowCount) {
    // Only the first three regions are divided by the pane rows, taken as at least 1 so that zero
    // rows cannot divide by zero; a 1200 by 800 canvas with 2 rows cuts region 1 at x 600, y 0,
    // width 600, height 200.
    const double k = region.index < kFirstRicketsRegion ? 1.0 / std::max(1, paneRowCount) : 1.0;
    const int x = static_cast<int>(canvas.width() * region.left);
    const int y = static_cast<int>(canvas.height() * region.top * k);
    const int w = static_cast<int>(canvas.width() * (region.right - region.left));
    const int h = static_cast<int>(canvas.height() * (region.bottom - region.top) * k);
    return QRect(x, y, w, h);
}

QString RegionImagePath(const QString& chosenPath, const QString& label) {
    const qsizetype dot = chosenPath.lastIndexOf(QLatin1Char('.'));
    // A dot of a folder name is no extension: the label never moves the file into another folder.
    if (dot < 0 || dot < chosenPath.lastIndexOf(QLatin1Char('/')))
        return chosenPath + label;
    // "/out/img.png" with "-R1" becomes "/out/img-R1.png", while "/out.d/img" becomes
    // "/out.d/img-R1".
    return chosenPath.left(dot) + label + chosenPath.mid(dot);
}
