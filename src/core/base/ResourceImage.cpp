// Pictures compiled into the program: addressed by type and numeric id, decoded into images.
#include "core/base/ResourceImage.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <mutex>

// The resources live in a static library, where nothing registers them by itself.
// Kept outside any namespace, as the registration macro requires.
static void RegisterPictureResources() {
    Q_INIT_RESOURCE(zevra);
}

namespace {

std::once_flag g_registered;

void EnsurePictureResources() {
    std::call_once(g_registered, RegisterPictureResources);
}

// Registered at start-up too, so that ":/png/..." paths work wherever this file is linked in.
[[maybe_unused]] const bool g_registeredAtStart = (EnsurePictureResources(), true);

} // namespace

bool LoadResourceImage(int id, const QString& type, QImage& out) {
    EnsurePictureResources();

    const QString folder = type.toLower();
    const QString path = QStringLiteral(":/%1/%2.%1").arg(folder).arg(id);
    if (!QFile::exists(path))
        return false;
    QImageReader reader(path);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    // Premultiplied: the form the painter draws fastest.
    out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return true;
}
