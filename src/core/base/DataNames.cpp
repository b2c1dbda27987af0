// The rules for patient and progress names.
#include "core/base/DataNames.h"

bool IsReservedDataName(const QString& name) {
    static const char* const kReserved[] = {"temp",          "measurement", "patients.db", "Superimposition",
                                            "ResultCompare", "叠加",        "结果比较"};
    for (const char* reserved : kReserved) {
        if (name.compare(QString::fromUtf8(reserved), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool IsAcceptedDataName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.size() > kMaxDataNameChars || IsReservedDataName(name))
        return false;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c == u'/' || c == u'\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return false;
    }
    return true;
}
