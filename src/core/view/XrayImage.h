// The X-ray in memory: read once from its file and kept in the narrowest format that holds it, so
// that no full-size conversion follows the decoding and every later pass touches as few bytes as
// the picture needs.
#pragma once

#include <QImage>
#include <QString>

// The picture in the format it is kept in: 8-bit grey when every pixel is grey and opaque,
// 32-bit ARGB when some pixel is not opaque, else opaque 32-bit RGB. No copy when it is in that
// format already; an opaque picture stored with alpha is only relabelled.
QImage ToXrayFormat(QImage image);

// Reads a picture file as stored (no orientation, no embedded colour profile applied) in the
// format of ToXrayFormat; a null image when the file is missing or not a picture.
QImage ReadXrayImage(const QString& path);
