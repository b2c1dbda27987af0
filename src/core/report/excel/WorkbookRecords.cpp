// Workbook-global records.
#include "core/report/excel/WorkbookRecords.h"

#include <algorithm>

namespace YExcel {

namespace {

// Every record in stream order, so that sizing and writing cover the same ones.
template <typename Visit> void ForEachRecord(Workbook& w, Visit visit) {
    // Both EncodedSize and WriteTo walk this list, so the total from EncodedSize equals what
    // WriteTo appends. The order is BOF, window, fonts, formats, XFs, styles, sheets, shared
    // strings, EOF.
    visit(w.m_bof);
    visit(w.m_window1);
    for (auto& r : w.m_fonts)
        visit(r);
    for (auto& r : w.m_formats)
        visit(r);
    for (auto& r : w.m_XFs)
        visit(r);
    for (auto& r : w.m_styles)
        visit(r);
    for (auto& r : w.m_boundSheets)
        visit(r);
    visit(w.m_sharedStringTable);
    visit(w.m_eof);
}

} // namespace

bool Workbook::Window1::Decode() {
    // Nine 16-bit fields in fixed order. The read fails when the payload is shorter than 18 bytes;
    // extra bytes are ignored.
    ByteReader r(m_data);
    m_horizontalPos = r.U16();
    m_verticalPos = r.U16();
    m_width = r.U16();
    m_height = r.U16();
    m_options = r.U16();
    m_activeSheet = r.U16();
    m_firstVisibleTab = r.U16();
    m_selectedTabs = r.U16();
    m_tabRatio = r.U16();
    return r.Ok();
}

// Writes the 18 bytes in the same order that Decode reads them.
void Workbook::Window1::Encode() {
    m_data.clear();
    for (uint16_t v : {m_horizontalPos, m_verticalPos, m_width, m_height, m_options, m_activeSheet,
                       m_firstVisibleTab, m_selectedTabs, m_tabRatio})
        PutU16(m_data, v);
}

// The 14 bytes of fixed fields (five 16-bit, four 8-bit) come before the short-string name.
bool Workbook::Font::Decode() {
    ByteReader r(m_data);
    m_height = r.U16();
    m_options = r.U16();
    m_colourIndex = r.U16();
    m_weight = r.U16();
    m_escapementType = r.U16();
    m_underlineType = r.U8();
    m_family = r.U8();
    m_characterSet = r.U8();
    m_unused = r.U8();
    return r.Ok() && ReadShortString(r, m_name);
}

void Workbook::Font::Encode() {
    m_data.clear();
    for (uint16_t v : {m_height, m_options, m_colourIndex, m_weight, m_escapementType})
        PutU16(m_data, v);
    for (uint8_t v : {m_underlineType, m_family, m_characterSet, m_unused})
        PutU8(m_data, v);
    WriteShortString(m_data, m_name);
}

bool Workbook::Format::Decode() {
    ByteReader r(m_data);
    m_index = r.U16();
    // Each format string gets its own full budget, and the string may continue across CONTINUE
    // records at `m_continueIndices`.
    size_t budget = kMaxUnicodeStringLength;
    return r.Ok() && ReadUnicodeString(r, m_continueIndices, m_format, budget);
}

void Workbook::Format::Encode() {
    m_data.clear();
    PutU16(m_data, m_index);
    WriteUnicodeString(m_data, m_format);
}

bool Workbook::XF::Decode() {
    ByteReader r(m_data);
    m_fontRecordIndex = r.U16();
    m_formatRecordIndex = r.U16();
    m_protectionType = r.U16();
    m_alignment = r.U8();
    m_rotation = r.U8();
    m_textProperties = r.U8();
    m_usedAttributes = r.U8();
    m_borderLines = r.U32();
    m_colour1 = r.U32();
    m_colour2 = r.U16();
    return r.Ok();
}

void Workbook::XF::Encode() {
    m_data.clear();
    PutU16(m_data, m_fontRecordIndex);
    PutU16(m_data, m_formatRecordIndex);
    PutU16(m_data, m_protectionType);
    for (uint8_t v : {m_alignment, m_rotation, m_textProperties, m_usedAttributes})
        PutU8(m_data, v);
    PutU32(m_data, m_borderLines);
    PutU32(m_data, m_colour1);
    PutU16(m_data, m_colour2);
}

bool Workbook::Style::Decode() {
    ByteReader r(m_data);
    m_XFRecordIndex = r.U16();
    // Bit 15 of the first field chooses the layout: built-in styles carry an identifier and a
    // level, and user styles carry a name.
    if (m_XFRecordIndex & kBuiltIn) {
        m_identifier = r.U8();
        m_level = r.U8();
        return r.Ok();
    }
    size_t budget = kMaxUnicodeStringLength;
    // No boundaries are passed, so a style name must lie within this record's payload.
    return r.Ok() && ReadUnicodeString(r, {}, m_name, budget);
}

void Workbook::Style::Encode() {
    m_data.clear();
    PutU16(m_data, m_XFRecordIndex);
    if (m_XFRecordIndex & kBuiltIn) {
        PutU8(m_data, m_identifier);
        PutU8(m_data, m_level);
        return;
    }
    WriteUnicodeString(m_data, m_name);
}

bool Workbook::BoundSheet::Decode() {
    ByteReader r(m_data);
    // The stream offset of the sheet's BOF record, which WorkbookStreamReader::ReadSheet starts
    // from.
    m_BOFpos = r.U32();
    m_visibility = r.U8();
    m_type = r.U8();
    return r.Ok() && ReadShortString(r, m_name);
}

void Workbook::BoundSheet::Encode() {
    m_data.clear();
    PutU32(m_data, m_BOFpos);
    PutU8(m_data, m_visibility);
    PutU8(m_data, m_type);
    WriteShortString(m_data, m_name);
}

bool Workbook::SharedStringTable::Decode() {
    ByteReader r(m_data);
    m_stringsTotal = r.U32();
    m_uniqueStringsTotal = r.U32();
    if (!r.Ok())
        return false;
    m_strings.clear();
    // Each string takes at least its 3 header bytes, so Remaining() / 3 caps the reserve against a
    // falsely large count.
    m_strings.reserve(std::min<size_t>(m_uniqueStringsTotal, r.Remaining() / 3));
    // Some writers count more strings than they store: what is there is read.
    while (m_strings.size() < m_uniqueStringsTotal && r.Remaining() > 0) {
        if (m_characterBudget == 0)
            return false;
        --m_characterBudget; // each string counts, so empty ones cannot pile up unbounded
        LargeString s;
        StringExtras extras;
        // The same budget is charged by ReadUnicodeString for the characters, so the budget bounds
        // strings and characters together.
        if (!ReadUnicodeString(r, m_continueIndices, s.m_text, m_characterBudget, &extras))
            return false;
        s.m_flags = extras.flags;
        s.m_richRuns = extras.richRuns;
        s.m_phoneticSize = extras.phoneticSize;
        m_strings.push_back(std::move(s));
    }
    // Success even when fewer strings were found than `m_uniqueStringsTotal` claims.
    return true;
}

void Workbook::SharedStringTable::Encode() {
    m_data.clear();
    m_continueIndices.clear();
    // Both totals are written as stored and are not recomputed from `m_strings`.
    PutU32(m_data, m_stringsTotal);
    PutU32(m_data, m_uniqueStringsTotal);
    // `limit` is the payload offset where the current piece must end.
    size_t limit = kMaxPayloadPiece;
    for (const LargeString& s : m_strings) {
        std::u16string units = s.m_text.Units();
        units.resize(std::min(units.size(), kMaxUnicodeStringLength));
        const bool compressed = s.m_text.WritesCompressed();
        const size_t width = compressed ? 1 : 2;
        const uint8_t flags = compressed ? 0 : kWideFlag;
        // The 3-byte header and the first character must share a piece; an empty string needs only
        // the header. Otherwise a new piece starts here.
        if (m_data.size() + 3 + (units.empty() ? 0 : width) > limit) {
            m_continueIndices.push_back(uint32_t(m_data.size()));
            limit = m_data.size() + kMaxPayloadPiece;
        }
        PutU16(m_data, uint16_t(units.size()));
        PutU8(m_data, flags);
        for (size_t done = 0; done < units.size();) {
            // Room is counted in whole characters, so a wide string with one byte left gets 0.
            const size_t room = (limit - m_data.size()) / width;
            if (room == 0) {
                // Worked case: a wide string at offset 8220 with a limit of 8224 writes 2
                // characters, then finds room 0. A boundary is recorded at 8224, the limit becomes
                // 16448, and the flags byte is repeated at 8224 inside the new piece.
                m_continueIndices.push_back(uint32_t(m_data.size()));
                limit = m_data.size() + kMaxPayloadPiece;
                PutU8(m_data, flags);
                continue;
            }
            const size_t take = std::min(room, units.size() - done);
            PutCharacters(m_data, units, done, take, compressed);
            done += take;
        }
    }
}

void Workbook::Reset() {
    m_bof = BOF();
    m_window1 = Window1();
    // Default-constructed records: each font is 200-height Arial, each XF uses font 0 and format
    // 0, and each style is built-in on XF 0.
    m_fonts.assign(4, Font());
    m_formats.clear();
    m_XFs.assign(21, XF());
    m_styles.assign(6, Style());
    m_boundSheets.clear();
    m_sharedStringTable = SharedStringTable();
    m_extSST = ExtSST();
}

// The sum of each record's encoded size, in the same order that WriteTo uses.
uint32_t Workbook::EncodedSize() {
    uint32_t size = 0;
    ForEachRecord(*this, [&](Record& r) { size += r.EncodedSize(); });
    return size;
}

size_t Workbook::WriteTo(Bytes& out) {
    size_t size = 0;
    ForEachRecord(*this, [&](Record& r) { size += r.WriteTo(out); });
    return size;
}

} // namespace YExcel
