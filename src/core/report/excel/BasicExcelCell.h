// One cell of a worksheet grid: empty, an integer, a double, 8-bit text (this program's ANSI code
// page) or 16-bit text.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace YExcel {

class BasicExcelCell {
public:
    enum Kind { UNDEFINED = 0, INT = 1, DOUBLE = 2, STRING = 3, WSTRING = 4 };

    BasicExcelCell() = default;
    BasicExcelCell(const BasicExcelCell& other);
    BasicExcelCell& operator=(const BasicExcelCell& other);
    BasicExcelCell(BasicExcelCell&&) noexcept = default;
    BasicExcelCell& operator=(BasicExcelCell&&) noexcept = default;

    int ValueKind() const { return m_kind; }
    // Integer; a double truncated toward zero (saturated at the integer range); 0 otherwise.
    int AsInteger() const;
    double AsDouble() const;
    // The cell's own text (valid until the cell changes), or null when the cell holds none.
    const char* AsNarrowText() const;
    const char16_t* AsWideText() const;

    void PutInteger(int value);
    void PutDouble(double value);
    // An empty text erases the cell; text ends at its first zero. A file holds at most 65535
    // characters of one text, so a longer one is cut there when saved.
    void PutNarrowText(const char* text);
    void PutNarrowText(const std::string& text);
    void PutWideText(const QString& text);
    void PutWideText(const std::u16string& text);
    void EraseContents();

private:
    struct Text {
        std::string m_narrow;
        std::u16string m_wide;
    };
    Text& Buffers();

    int32_t m_kind = UNDEFINED;
    int32_t m_integer = 0;
    double m_double = 0.0;
    std::unique_ptr<Text> m_text; // only cells that ever held text pay for it
};

} // namespace YExcel
