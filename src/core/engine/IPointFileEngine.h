// What the point-file reader needs of the analysis engine: landmark keys by index and method types
// by name. The engine implements it; the reader reaches the registered engine through
// PointFileGetEngine.
#pragma once

#include <QString>

class IPointFileEngine {
public:
    virtual ~IPointFileEngine() = default;
    // The key of the landmark with that index; empty when unknown.
    virtual QString GetPointNameByIndex(int landmarkIndex) const = 0;
    // The method type of an analysis method; 0x7FFFFF when no method has the name.
    virtual int GetMethodType(const QString& methodName) const = 0;
};
