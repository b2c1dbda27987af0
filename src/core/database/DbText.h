// Conversions between the program's texts and the UTF-8 cells and parameters of the databases.
#pragma once

#include "core/database/DataBaseHelper.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>

inline SqlParam TextParam(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return SqlParam(std::string(utf8.constData(), static_cast<size_t>(utf8.size())));
}

inline SqlParam NumberParam(long long value) {
    return SqlParam(value);
}

// A NULL cell reads as the empty text.
inline QString CellText(const char* cell) {
    return cell ? QString::fromUtf8(cell) : QString();
}

// The signed decimal number at the start of the cell (0 when there is none or the cell is NULL).
inline int64_t CellInt64(const char* cell) {
    return cell ? std::strtoll(cell, nullptr, 10) : 0;
}

inline int CellInt(const char* cell) {
    return static_cast<int>(CellInt64(cell));
}
