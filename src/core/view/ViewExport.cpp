// Canvas factor and safe image writing of the view's exports.
#include "core/view/ViewExport.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

int ExportScaleFactor(int width, int smallFactor) {
    return width >= 1000 ? 2 : smallFactor;
}

bool WriteImageFile(const QImage& image, const QString& path, const char* format) {
    if (image.isNull() || path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
