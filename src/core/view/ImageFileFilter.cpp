// File-type list of the image open dialogs.
#include "core/view/ImageFileFilter.h"

#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>

QStringList ImageOpenFilterList() {
    const QMimeDatabase mimes;
    QStringList all;
    QStringList entries;
    for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
        const QMimeType mime = mimes.mimeTypeForName(QString::fromLatin1(name));
        if (!mime.isValid())
            continue;
        QStringList patterns;
        for (const QString& pattern : mime.globPatterns()) {
            const QString lower = pattern.toLower();
            if (!patterns.contains(lower))
                patterns << lower;
        }
        if (patterns.isEmpty())
            continue;
        const QString suffix = mime.preferredSuffix().isEmpty() ? mime.name() : mime.preferredSuffix();
        entries << QStringLiteral("%1 files (%2)").arg(suffix.toUpper(), patterns.join(QLatin1Char(' ')));
        for (const QString& pattern : patterns)
            if (!all.contains(pattern))
                all << pattern;
    }
    entries.prepend(QStringLiteral("All Supported Files (%1)").arg(all.join(QLatin1Char(' '))));
    return entries;
}

QString ImageOpenFilter() {
    return ImageOpenFilterList().join(QStringLiteral(";;"));
}
