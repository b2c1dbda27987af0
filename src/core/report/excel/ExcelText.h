// Texts of a workbook (cells, sheet and font names) and their string layouts in the stream.
// 8-bit text is in this program's ANSI code page; in the file everything is Unicode: 8-bit text
// that is plain ASCII is stored one byte per character, any other text as 16-bit units, so other
// readers show it correctly.
#pragma once

#include "core/report/excel/ExcelBytes.h"

#include <QString>

#include <string>
#include <vector>

namespace YExcel {

struct ExcelText {
    bool m_wide = false;
    std::string m_narrow;      // when 8-bit
    std::u16string m_wideText; // when 16-bit

    static ExcelText Narrow(std::string text);
    static ExcelText Wide(std::u16string text);
    // As read from a file: 8-bit when every part was stored one byte per character and is ASCII
    // (so it means the same in any code page), else 16-bit.
    static ExcelText FromFile(std::u16string units, bool allCompressed);

    // The characters as the file holds them.
    std::u16string Units() const;
    // True when the file holds the text one byte per character.
    bool WritesCompressed() const;
    QString ToQString() const;

    bool operator==(const ExcelText& other) const = default;
};

// Bit of a string's flags byte: the characters that follow take 16 bits each.
constexpr uint8_t kWideFlag = 0x01;
// Characters that fit a string with a 16-bit count.
constexpr size_t kMaxUnicodeStringLength = 0xFFFF;

// Appends characters `from` .. `from + count` of `units`, a byte each when compressed, else two.
void PutCharacters(Bytes& out, const std::u16string& units, size_t from, size_t count, bool compressed);

// Short string (character count byte, flags byte, characters): sheet and font names.
void WriteShortString(Bytes& out, const ExcelText& text);
bool ReadShortString(ByteReader& reader, ExcelText& text);
// Characters that fit a short string.
constexpr size_t kMaxShortStringLength = 255;

// Reads `count` characters from `reader`; where the data crosses one of `boundaries` (payload
// offsets where a CONTINUE record began) a fresh flags byte gives the width of what follows.
// `budget` is the number of characters still allowed; reading fails when it would be exceeded.
bool ReadCharacters(ByteReader& reader, const std::vector<uint32_t>& boundaries, uint32_t count, bool wide,
                    std::u16string& out, bool& allCompressed, size_t& budget);

// What a string with a 16-bit count holds besides its characters, as read.
struct StringExtras {
    uint8_t flags = 0;
    uint16_t richRuns = 0;
    uint32_t phoneticSize = 0;
};

// String with a 16-bit count and a flags byte (cell text of a Label record, shared strings, format
// and style names); rich-text runs and phonetic data, when flagged, are skipped and, when `extras`
// is given, their sizes kept there.
bool ReadUnicodeString(ByteReader& reader, const std::vector<uint32_t>& boundaries, ExcelText& text,
                       size_t& budget, StringExtras* extras = nullptr);
// The same string without rich text or phonetic data, cut to its longest.
void WriteUnicodeString(Bytes& out, const ExcelText& text);

} // namespace YExcel
