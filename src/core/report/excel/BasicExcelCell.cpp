// One grid cell.
#include "core/report/excel/BasicExcelCell.h"

#include <cmath>
#include <limits>

namespace YExcel {

// Copies the text buffers rather than sharing them, so changing one cell's text never changes the
// other's. A cell that never held text copies a null buffer.
BasicExcelCell::BasicExcelCell(const BasicExcelCell& other)
    : m_kind(other.m_kind), m_integer(other.m_integer), m_double(other.m_double),
      m_text(other.m_text ? std::make_unique<Text>(*other.m_text) : nullptr) {}

BasicExcelCell& BasicExcelCell::operator=(const BasicExcelCell& other) {
    if (this != &other)
        *this = BasicExcelCell(other);
    return *this;
}

int BasicExcelCell::AsInteger() const {
    switch (m_kind) {
    case INT:
        return m_integer;
    case DOUBLE:
        // Out-of-range and NaN values would make the conversion undefined.
        if (std::isnan(m_double))
            return 0;
        // Doubles saturate instead of wrapping. For example, 3e9 gives 2147483647 and -5e9 gives
        // the lowest int. In-range values truncate toward zero at the final return, so -2.7 gives
        // -2.
        if (m_double >= double(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        if (m_double <= double(std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        return int(m_double);
    default:
        return 0;
    }
}

double BasicExcelCell::AsDouble() const {
    switch (m_kind) {
    case INT:
        return double(m_integer);
    case DOUBLE:
        return m_double;
    default:
        return 0.0;
    }
}

const char* BasicExcelCell::AsNarrowText() const {
    // Null for any kind other than STRING. The Put methods erase the cell on empty text, so a
    // STRING cell's narrow buffer is never empty here.
    return m_kind == STRING && m_text && !m_text->m_narrow.empty() ? m_text->m_narrow.c_str() : nullptr;
}

const char16_t* BasicExcelCell::AsWideText() const {
    return m_kind == WSTRING && m_text && !m_text->m_wide.empty() ? m_text->m_wide.c_str() : nullptr;
}

void BasicExcelCell::PutInteger(int value) {
    m_kind = INT;
    m_integer = value;
}

void BasicExcelCell::PutDouble(double value) {
    m_kind = DOUBLE;
    m_double = value;
}

// Allocates the text buffers the first time a text is stored. Cells that only ever hold numbers
// keep a null pointer.
BasicExcelCell::Text& BasicExcelCell::Buffers() {
    if (!m_text)
        m_text = std::make_unique<Text>();
    return *m_text;
}

void BasicExcelCell::PutNarrowText(const char* text) {
    PutNarrowText(std::string(text ? text : ""));
}

void BasicExcelCell::PutNarrowText(const std::string& text) {
    // Text ends at its first zero, as the NUL-terminated form handed back would.
    const std::string value = text.substr(0, text.find('\0'));
    if (value.empty()) {
        EraseContents();
        return;
    }
    m_kind = STRING;
    Buffers().m_narrow = value;
    // Only one width stays filled. A later AsWideText on this cell returns null because the kind
    // no longer matches.
    m_text->m_wide.clear();
}

void BasicExcelCell::PutWideText(const QString& text) {
    PutWideText(text.toStdU16String());
}

void BasicExcelCell::PutWideText(const std::u16string& text) {
    // With no zero in the text, find gives npos and the whole text is kept. For example, u"ab\0cd"
    // keeps u"ab".
    const std::u16string value = text.substr(0, text.find(u'\0'));
    if (value.empty()) {
        EraseContents();
        return;
    }
    m_kind = WSTRING;
    Buffers().m_wide = value;
    m_text->m_narrow.clear();
}

// Frees the text buffers but leaves the number fields as they were. With the kind UNDEFINED,
// AsInteger and AsDouble return 0 anyway.
void BasicExcelCell::EraseContents() {
    m_kind = UNDEFINED;
    m_text.reset();
}

} // namespace YExcel
