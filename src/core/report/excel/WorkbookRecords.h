// The workbook-global records: window, fonts, cell formats, styles, the sheet list and the shared
// string table, with the defaults a new workbook is written with.
#pragma once

#include "core/report/excel/ExcelRecord.h"
#include "core/report/excel/ExcelText.h"

#include <vector>

namespace YExcel {

// A shared string: its text and, as read, its flags, rich-text run count and phonetic size.
struct LargeString {
    ExcelText m_text;
    uint8_t m_flags = 255;
    uint16_t m_richRuns = 0;
    uint32_t m_phoneticSize = 0;
};

class Workbook {
public:
    struct Window1 : CodedRecord<0x003D> {
        uint16_t m_horizontalPos = 120;
        uint16_t m_verticalPos = 120;
        uint16_t m_width = 15135;
        uint16_t m_height = 9300;
        uint16_t m_options = 0x0038;
        uint16_t m_activeSheet = 0;
        uint16_t m_firstVisibleTab = 0;
        uint16_t m_selectedTabs = 1;
        uint16_t m_tabRatio = 600;

    protected:
        bool Decode() override;
        void Encode() override;
    };

    struct Font : CodedRecord<0x0031> {
        uint16_t m_height = 200;
        uint16_t m_options = 0;
        uint16_t m_colourIndex = 0x7FFF;
        uint16_t m_weight = 400;
        uint16_t m_escapementType = 0;
        uint8_t m_underlineType = 0;
        uint8_t m_family = 0;
        uint8_t m_characterSet = 0;
        uint8_t m_unused = 0;
        ExcelText m_name = ExcelText::Wide(u"Arial");

    protected:
        bool Decode() override;
        void Encode() override;
    };

    // A number format of the file's own (built-in ones, numbered below 164, have no record).
    struct Format : CodedRecord<0x041E> {
        static constexpr uint16_t kFirstCustom = 164;
        uint16_t m_index = 0;
        ExcelText m_format;

    protected:
        bool Decode() override;
        void Encode() override;
    };

    struct XF : CodedRecord<0x00E0> {
        uint16_t m_fontRecordIndex = 0;
        uint16_t m_formatRecordIndex = 0;
        uint16_t m_protectionType = 0xFFF5;
        uint8_t m_alignment = 0x20;
        uint8_t m_rotation = 0;
        uint8_t m_textProperties = 0;
        uint8_t m_usedAttributes = 0;
        uint32_t m_borderLines = 0;
        uint32_t m_colour1 = 0;
        uint16_t m_colour2 = 0x20C0;

    protected:
        bool Decode() override;
        void Encode() override;
    };

    struct Style : CodedRecord<0x0293> {
        static constexpr uint16_t kBuiltIn = 0x8000;
        uint16_t m_XFRecordIndex = kBuiltIn; // built-in flag and XF 0
        uint8_t m_identifier = 0;
        uint8_t m_level = 0xFF;
        ExcelText m_name; // a user-defined style (no built-in flag) has a name instead

    protected:
        bool Decode() override;
        void Encode() override;
    };

    struct BoundSheet : CodedRecord<0x0085> {
        uint32_t m_BOFpos = 0;
        uint8_t m_visibility = 0;
        uint8_t m_type = 0; // 0 worksheet; charts, macro sheets and modules have others
        ExcelText m_name = ExcelText::Narrow("Sheet1");

    protected:
        bool Decode() override;
        void Encode() override;
    };

    struct SharedStringTable : CodedRecord<0x00FC> {
        uint32_t m_stringsTotal = 0;
        uint32_t m_uniqueStringsTotal = 0;
        std::vector<LargeString> m_strings;
        // Characters a read may still take (set by the reader before reading).
        size_t m_characterBudget = 0;

    protected:
        bool Decode() override;
        // Lays the strings out in pieces of at most 8224 bytes; a string's characters may go on in
        // the next piece behind a repeated flags byte, its header never does.
        void Encode() override;
    };

    struct ExtSST : CodedRecord<0x00FF> {
        uint16_t m_stringsPerBucket = 0;
    };

    // Defaults: globals BOF, window, 4 fonts, 21 cell formats, 6 styles, no sheets, no strings.
    void Reset();
    uint32_t EncodedSize();
    size_t WriteTo(Bytes& out);

    BOF m_bof;
    Window1 m_window1;
    std::vector<Font> m_fonts;
    std::vector<Format> m_formats;
    std::vector<XF> m_XFs;
    std::vector<Style> m_styles;
    std::vector<BoundSheet> m_boundSheets;
    SharedStringTable m_sharedStringTable;
    ExtSST m_extSST;
    YEOF m_eof;
};

} // namespace YExcel
