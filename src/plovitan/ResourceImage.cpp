// Pictures compiled into the program: addressed by type and numeric id, decoded into images.
#include "plovitan/PlovitanApp.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <mutex>

// The resources live in a static library: they are registered only once something asks for them.
// Kept outside any namespace, as the registration macro requires.
static void RegisterPictureResources() {
    Q_INIT_RESOURCE(zevra);
}

bool CPlovitanApp::LoadResourceImage(int id, const QString& type, QImage& out) const {
    static std::once_flag registered;
    std::call_once(registered, RegisterPictureResources);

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
