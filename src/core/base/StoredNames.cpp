// The translation tables of names stored in older data.
#include "core/base/StoredNames.h"

#include <cstddef>

namespace {

// One row: a name as older data stores it, in UTF-8, and the English form shown for it.
struct CTextPair {
    const char* stored;
    const char* english;
};

constexpr CTextPair kMethodNames[] = {
    {"ABO分析法", "ABO"},
    {"KNU分析法", "KNU"},
    {"Zevra分析法", "Zevra"},
    {"华西分析法", "West China"},
    {"北京大学分析法", "Peking University"},
    {"上海九院分析法", "SJTU"},
    {"武汉大学分析法", "Wuhan University"},
};

constexpr CTextPair kPhaseNames[] = {
    {"治疗前1", "Initial"},      {"治疗前2", "Progress I"}, {"治疗中1", "Progress II"},
    {"治疗中2", "Progress III"}, {"治疗后1", "Final"},      {"治疗后2", "Retention"},
};

// Scans the rows in order, decoding each stored name from UTF-8 and comparing exactly and
// case-sensitively; the first match is returned, and a name in no row, an English one included,
// gives nullptr.
template <size_t N> const CTextPair* FindStored(const CTextPair (&table)[N], const QString& name) {
    for (const CTextPair& row : table)
        if (name == QString::fromUtf8(row.stored))
            return &row;
    return nullptr;
}

} // namespace

// A name without a row, such as one already in English, comes back unchanged.
QString TranslateMethodName(const QString& name) {
    const CTextPair* row = FindStored(kMethodNames, name);
    return row ? QString::fromUtf8(row->english) : name;
}

QString TranslatePhaseName(const QString& name) {
    const CTextPair* row = FindStored(kPhaseNames, name);
    return row ? QString::fromUtf8(row->english) : name;
}

// True only for a stored Chinese stage name found in the table; its English form, such as
// "Initial", gives false.
bool IsChinesePhaseName(const QString& name) {
    return FindStored(kPhaseNames, name);
}

QString GenderTextToCode(const QString& text) {
    if (text == QStringLiteral("男") || text == QStringLiteral("Male"))
        return QStringLiteral("0");
    if (text == QStringLiteral("女") || text == QStringLiteral("Female"))
        return QStringLiteral("1");
    return QStringLiteral("0");
}

QString GenderCodeToText(const QString& code) {
    return code == QStringLiteral("0") ? QStringLiteral("Male") : QStringLiteral("Female");
}
