// The records of one worksheet: index, dimensions, the cell table in row blocks of up to 32 rows
// (row records, cell records, a DBCell that points back at them) and the window settings.
#pragma once

#include "core/report/excel/ExcelRecord.h"
#include "core/report/excel/ExcelText.h"

#include <variant>
#include <vector>

namespace YExcel {

class Worksheet {
public:
    struct Index : CodedRecord<0x020B> {
        uint32_t m_unused1 = 0;
        uint32_t m_firstUsedRowIndex = 0;
        uint32_t m_firstUnusedRowIndex = 0;
        uint32_t m_unused2 = 0;
        std::vector<uint32_t> m_DBCellPos;

    protected:
        bool Decode() override;
        void Encode() override;
    };

    struct Dimensions : CodedRecord<0x0200> {
        uint32_t m_firstUsedRowIndex = 0;
        uint32_t m_lastUsedRowIndexPlusOne = 0;
        uint16_t m_firstUsedColumnIndex = 0;
        uint16_t m_lastUsedColumnIndexPlusOne = 0;
        uint16_t m_unused = 0;

    protected:
        bool Decode() override;
        void Encode() override;
    };

    struct Window2 : CodedRecord<0x023E> {
        static constexpr uint16_t kSelected = 0x0200;
        uint16_t m_options = 0x06B6;
        uint16_t m_firstVisibleRowIndex = 0;
        uint16_t m_firstVisibleColumnIndex = 0;
        uint16_t m_gridLineColourIndex = 64;
        uint16_t m_unused1 = 0;
        uint16_t m_magnificationFactorPageBreakPreview = 0;
        uint16_t m_magnificationFactorNormalView = 0;
        uint32_t m_unused2 = 0;

    protected:
        bool Decode() override;
        void Encode() override;
    };

    struct CellTable {
        struct RowBlock {
            struct Row : CodedRecord<0x0208> {
                uint16_t m_rowIndex = 0;
                uint16_t m_firstCellColIndex = 0;
                uint16_t m_lastCellColIndexPlusOne = 0;
                uint16_t m_height = 255;
                uint16_t m_unused1 = 0;
                uint16_t m_unused2 = 0;
                uint32_t m_options = 0;

            protected:
                bool Decode() override;
                void Encode() override;
            };

            struct DBCell : CodedRecord<0x00D7> {
                uint32_t m_firstRowOffset = 0;
                std::vector<uint16_t> m_offsets;

            protected:
                bool Decode() override;
                void Encode() override;
            };

            struct CellBlock {
                // Every cell record starts with row, column and cell format.
                struct CellRecord : Record {
                    explicit CellRecord(uint16_t code) : Record(code) {}
                    uint16_t m_rowIndex = 0;
                    uint16_t m_colIndex = 0;
                    uint16_t m_XFRecordIndex = 0;

                protected:
                    bool DecodeHead(ByteReader& r);
                    void EncodeHead();
                };

                struct Blank : CodedRecord<0x0201, CellRecord> {
                protected:
                    bool Decode() override;
                };

                struct BoolErr : CodedRecord<0x0205, CellRecord> {
                    uint8_t m_value = 0;
                    uint8_t m_error = 0;

                protected:
                    bool Decode() override;
                };

                struct LabelSST : CodedRecord<0x00FD, CellRecord> {
                    uint32_t m_SSTRecordIndex = 0;

                protected:
                    bool Decode() override;
                    void Encode() override;
                };

                // Text held in the cell record itself (other writers use it; plain and rich form).
                struct Label : CodedRecord<0x0204, CellRecord> {
                    static constexpr uint16_t kRichCode = 0x00D6;
                    ExcelText m_text;
                    size_t m_characterBudget = 0; // set by the reader

                protected:
                    bool Decode() override;
                };

                struct MulBlank : CodedRecord<0x00BE, CellRecord> {
                    std::vector<uint16_t> m_XFRecordIndices;
                    uint16_t m_lastColIndex = 0;

                protected:
                    bool Decode() override;
                };

                struct MulRK : CodedRecord<0x00BD, CellRecord> {
                    struct XFRK {
                        uint16_t m_XFRecordIndex = 0;
                        uint32_t m_RKValue = 0;
                    };
                    std::vector<XFRK> m_XFRK; // from column m_colIndex on
                    uint16_t m_lastColIndex = 0;

                protected:
                    bool Decode() override;
                    void Encode() override;
                };

                struct Number : CodedRecord<0x0203, CellRecord> {
                    double m_value = 0.0;

                protected:
                    bool Decode() override;
                    void Encode() override;
                };

                struct RK : CodedRecord<0x027E, CellRecord> {
                    uint32_t m_value = 0;

                    // RK forms that give back exactly the value, or false.
                    static bool FromDouble(double value, uint32_t& rk);
                    static bool FromInteger(int64_t value, uint32_t& rk);
                    // Bit 1 set: an integer (divided by 100 when bit 0 is set, which makes it a
                    // double); else the top 30 bits of a double (divided by 100 when bit 0 is set).
                    static bool IsInteger(uint32_t rk) { return (rk & 3) == 2; }
                    static int32_t ToInteger(uint32_t rk) { return int32_t(rk) >> 2; }
                    static double ToDouble(uint32_t rk);

                protected:
                    bool Decode() override;
                    void Encode() override;
                };

                // Formula cell: only its position is read; the cell stays empty.
                struct Formula : CodedRecord<0x0006, CellRecord> {
                protected:
                    bool Decode() override;
                };

                uint16_t m_type = 0;
                // Starts as an RK, named here because a nested record's defaults can't be used
                // before the outermost class is complete.
                std::variant<RK, MulRK, Number, LabelSST> m_record = RK();

                uint16_t RowIndex() const;
                uint32_t EncodedSize();
                size_t WriteTo(Bytes& out);
            };

            std::vector<Row> m_rows;
            std::vector<CellBlock> m_cellBlocks;
            DBCell m_dbcell;
        };

        std::vector<RowBlock> m_rowBlocks;
    };

    Worksheet();
    uint32_t EncodedSize();
    size_t WriteTo(Bytes& out);

    BOF m_bof;
    Index m_index;
    Dimensions m_dimensions;
    CellTable m_cellTable;
    Window2 m_window2;
    YEOF m_eof;
};

} // namespace YExcel
