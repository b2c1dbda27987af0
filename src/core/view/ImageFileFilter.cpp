// Building the image open dialog's file types from the image plugins.
#include "core/view/ImageFileFilter.h"

#include <QByteArray>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>

// MIME types that are unknown or have no glob patterns are skipped. The description is the
// preferred suffix in upper case, or else the part after '/' (for example, "image/bmp" gives
// "BMP").
std::vector<image_codec_info> BuildImageCodecList() {
    std::vector<image_codec_info> codecs;
    const QMimeDatabase db;
    for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
        const QMimeType mime = db.mimeTypeForName(QString::fromLatin1(name));
        if (!mime.isValid() || mime.globPatterns().isEmpty())
            continue;
        QString description = mime.preferredSuffix().toUpper();
        if (description.isEmpty())
            description = QString::fromLatin1(name).section(QLatin1Char('/'), 1).toUpper();
        // The patterns are joined with ';' and lower-cased, which is the format BuildImageFilter
        // splits.
        codecs.push_back({description, mime.globPatterns().join(QLatin1Char(';')).toLower()});
    }
    return codecs;
}

QStringList BuildImageFilter(const std::vector<image_codec_info>& codecs) {
    QStringList all;
    QStringList entries;
    for (const image_codec_info& codec : codecs) {
        // Splitting skips empty parts, so stray or doubled ';' add no empty pattern.
        const QStringList patterns = codec.Extensions.toLower().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (patterns.isEmpty())
            continue;
        all << patterns;
        entries << codec.Description + QStringLiteral(" files (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    // With no usable codec the result is an empty list, rather than an "All Supported Files" entry
    // with nothing in it.
    if (entries.isEmpty())
        return {};
    entries.prepend(QStringLiteral("All Supported Files (") + all.join(QLatin1Char(' ')) + QLatin1Char(')'));
    return entries;
}

QString ImageOpenFilter() {
    // Entries are joined with ";;", the separator a Qt file dialog's filter text uses.
    return BuildImageFilter(BuildImageCodecList()).join(QStringLiteral(";;"));
}
