// Workbook texts and their string layouts.
#include "core/report/excel/ExcelText.h"

#include "core/platform/Encoding.h"

#include <algorithm>

namespace YExcel {

namespace {

// Flags-byte bit: a 32-bit phonetic data size follows the string header, and that many bytes
// follow the characters.
constexpr uint8_t kPhoneticFlag = 0x04;
// Flags-byte bit: a 16-bit rich-text run count follows the header, and four bytes per run follow
// the characters.
constexpr uint8_t kRichFlag = 0x08;

// True for an empty string too. Only ASCII text is written one byte per character, so the byte
// means the same in any code page.
bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
}

// The count (a byte for a short string, else 16 bits), the flags byte and the characters, cut
// to what the count can hold.
void WriteCountedString(Bytes& out, const ExcelText& text, bool shortCount) {
    // Converts to 16-bit units first, so a non-ASCII narrow text is cut by characters and not by
    // ANSI bytes.
    std::u16string units = text.Units();
    // The count field must hold the length: a 300-character sheet name written as a short string
    // keeps its first 255 characters and gets the count 255.
    units.resize(std::min(units.size(), shortCount ? kMaxShortStringLength : kMaxUnicodeStringLength));
    // Compressed only for ASCII narrow text, whose units are all below 0x80, so the byte cast in
    // PutCharacters loses nothing.
    const bool compressed = text.WritesCompressed();
    if (shortCount)
        PutU8(out, uint8_t(units.size()));
    else
        PutU16(out, uint16_t(units.size()));
    // The rich and phonetic bits are never set, so nothing follows the characters.
    PutU8(out, compressed ? 0 : kWideFlag);
    PutCharacters(out, units, 0, units.size(), compressed);
}

} // namespace

// The bytes are kept as given, with no conversion; Units converts them when the text is written.
ExcelText ExcelText::Narrow(std::string text) {
    ExcelText t;
    t.m_narrow = std::move(text);
    return t;
}

ExcelText ExcelText::Wide(std::u16string text) {
    ExcelText t;
    t.m_wide = true;
    t.m_wideText = std::move(text);
    return t;
}

// Narrow only when every unit is below 0x80, so copying units to bytes is exact. A compressed byte
// such as 0xE9 stays wide, so it is never reread through the ANSI code page. An empty read gives
// Narrow("").
ExcelText ExcelText::FromFile(std::u16string units, bool allCompressed) {
    if (allCompressed && std::all_of(units.begin(), units.end(), [](char16_t u) { return u < 0x80; }))
        return Narrow(std::string(units.begin(), units.end()));
    return Wide(std::move(units));
}

std::u16string ExcelText::Units() const {
    if (m_wide)
        return m_wideText;
    // ASCII is widened byte by byte; any other narrow text goes through the ANSI code page
    // conversion.
    if (IsAscii(m_narrow))
        return std::u16string(m_narrow.begin(), m_narrow.end());
    return AnsiToCString(m_narrow).toStdU16String();
}

bool ExcelText::WritesCompressed() const {
    return !m_wide && IsAscii(m_narrow);
}

QString ExcelText::ToQString() const {
    return m_wide ? QString::fromStdU16String(m_wideText) : QString::fromStdU16String(Units());
}

// Compressed output keeps only the low byte of each unit. The caller keeps `from + count` within
// `units`.
void PutCharacters(Bytes& out, const std::u16string& units, size_t from, size_t count, bool compressed) {
    for (size_t i = from; i < from + count; ++i) {
        if (compressed)
            PutU8(out, uint8_t(units[i]));
        else
            PutU16(out, units[i]);
    }
}

void WriteShortString(Bytes& out, const ExcelText& text) {
    WriteCountedString(out, text, true);
}

bool ReadShortString(ByteReader& reader, ExcelText& text) {
    // Any rich or phonetic bits in this flags byte are ignored; only the width bit is used.
    const uint8_t count = reader.U8();
    const bool wide = reader.U8() & kWideFlag;
    const uint8_t* data = reader.Raw(size_t(count) * (wide ? 2 : 1));
    // A null from Raw refuses the string instead of reading past the payload.
    if (!data)
        return false;
    std::u16string units(count, u'\0');
    for (size_t i = 0; i < count; ++i)
        units[i] = wide ? GetU16(data + 2 * i) : data[i];
    text = ExcelText::FromFile(std::move(units), !wide);
    return true;
}

bool ReadCharacters(ByteReader& reader, const std::vector<uint32_t>& boundaries, uint32_t count, bool wide,
                    std::u16string& out, bool& allCompressed, size_t& budget) {
    // The whole count is charged before anything is read, and it stays charged when reading then
    // fails.
    if (count > budget)
        return false;
    budget -= count;
    out.clear();
    // The reserve is capped by what remains, so a large claimed count cannot allocate more than
    // the payload could hold.
    out.reserve(std::min<size_t>(count, reader.Remaining()));
    allCompressed = !wide;
    while (count > 0) {
        // `boundaries` must be sorted ascending. The boundary before upper_bound's result equals
        // the position only when a CONTINUE payload starts exactly here.
        auto next = std::upper_bound(boundaries.begin(), boundaries.end(), uint32_t(reader.Position()));
        if (next != boundaries.begin() && *(next - 1) == reader.Position()) {
            // Characters go on in a new record, which starts with their width.
            wide = reader.U8() & kWideFlag;
            // The text stays narrow-eligible only while every piece is compressed.
            allCompressed = allCompressed && !wide;
            next = std::upper_bound(boundaries.begin(), boundaries.end(), uint32_t(reader.Position()));
        }
        // Characters of this piece end at the next boundary, or else at the end of the payload.
        const size_t end = next == boundaries.end() ? reader.Position() + reader.Remaining() : *next;
        const size_t width = wide ? 2 : 1;
        // Worked case: boundaries {8224}, position 8220, wide, count 5. The end is 8224, so fit =
        // min(5, 4 / 2) = 2. Next, at 8224, a flags byte switches to compressed, and the remaining
        // 3 characters are read up to the payload end.
        const size_t fit = std::min<size_t>(count, (end - reader.Position()) / width);
        // A fit of 0 means a wide character would straddle the boundary or the data ran out.
        // `!reader.Ok()` also catches a failed read of the flags byte.
        if (fit == 0 || !reader.Ok())
            return false;
        const uint8_t* data = reader.Raw(fit * width);
        if (!data)
            return false;
        for (size_t i = 0; i < fit; ++i)
            out.push_back(wide ? GetU16(data + 2 * i) : data[i]);
        count -= uint32_t(fit);
    }
    return reader.Ok();
}

bool ReadUnicodeString(ByteReader& reader, const std::vector<uint32_t>& boundaries, ExcelText& text,
                       size_t& budget, StringExtras* extras) {
    // Header order: count, flags, an optional run count, then an optional phonetic size.
    const uint16_t count = reader.U16();
    const uint8_t flags = reader.U8();
    const uint16_t runs = (flags & kRichFlag) ? reader.U16() : 0;
    const uint32_t phonetic = (flags & kPhoneticFlag) ? reader.U32() : 0;
    // Extras are filled from the header, before the characters are read, even when the read then
    // fails.
    if (extras)
        *extras = {flags, runs, phonetic};
    std::u16string units;
    bool allCompressed = true;
    if (!reader.Ok() ||
        !ReadCharacters(reader, boundaries, count, flags & kWideFlag, units, allCompressed, budget))
        return false;
    // Runs and phonetic bytes are passed over by byte count; a skip past the end leaves the reader
    // not Ok, which the return reports.
    reader.Skip(size_t(runs) * 4);
    reader.Skip(phonetic);
    text = ExcelText::FromFile(std::move(units), allCompressed);
    return reader.Ok();
}

// Flags are only the width bit, with no runs or phonetic data, and at most 0xFFFF characters.
void WriteUnicodeString(Bytes& out, const ExcelText& text) {
    WriteCountedString(out, text, false);
}

} // namespace YExcel
