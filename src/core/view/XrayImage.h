// The X-ray in memory: read once from its file and kept in the narrowest format that holds it, so
// that no full-size conversion follows the decoding and every later pass touches as few bytes as
// the picture needs.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The picture in the format it is kept in: 8-bit grey when every pixel is grey and opaque,
// 32-bit ARGB when some pixel is not opaque, else opaque 32-bit RGB. No copy when it is in that
// format already; an opaque picture stored with alpha is only relabelled.
QImage ToXrayFormat(QImage image);

// A new picture for the X-ray's large pictures (the decoded X-ray, its adjusted copy, the scaled
// pieces): from a megabyte on it gets a memory mapping of its own, on huge pages where the system
// offers them and filled in one call, so that writing it does not stop at every fresh page and its
// memory goes back to the system as soon as its last copy goes. Smaller ones are plain pictures.
// The pixels are not set; null when memory is short.
QImage NewPicture(QSize size, QImage::Format format);

// Reads a picture file as stored (no orientation, no embedded colour profile applied) in the
// format of ToXrayFormat; a null image when the file is missing or not a picture.
QImage ReadXrayImage(const QString& path);
