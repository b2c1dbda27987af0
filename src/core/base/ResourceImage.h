// Pictures compiled into the program, addressed by type and numeric id.
#pragma once

#include <QString>

class QImage;

// Decodes the picture compiled in under that id and type (":/png/423.png" for 423, "PNG"); false,
// with `out` untouched, when there is none or it cannot be decoded.
bool LoadResourceImage(int id, const QString& type, QImage& out);
