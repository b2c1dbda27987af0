// Worksheet records.
#include "core/report/excel/WorksheetRecords.h"

#include <cmath>
#include <cstring>

namespace YExcel {

using RowBlock = Worksheet::CellTable::RowBlock;
using CellBlock = RowBlock::CellBlock;

namespace {

// Copies the bytes instead of casting the pointer, so reading a double's bits as an integer stays
// defined. DoubleOf reverses it exactly.
uint64_t BitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double DoubleOf(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The top 30 bits of a double hold it whole when its other 34 bits are zero.
bool TopBits(double value, uint32_t& rk) {
    // The mask covers the low 34 bits, so a returned rk always has bits 0 and 1 clear for the RK
    // flags. For 1.0 the mask finds nothing and rk becomes 0x3FF00000.
    const uint64_t bits = BitsOf(value);
    if (bits & 0x3FFFFFFFFull)
        return false;
    rk = uint32_t(bits >> 32);
    return true;
}

// Every record in stream order, so that sizing and writing cover the same ones.
template <typename Visit> void ForEachRecord(Worksheet& w, Visit visit) {
    // EncodedSize and WriteTo both walk this order, so a size computed first matches the bytes
    // later written. Each row block gives its rows, then its cell records, then its DBCell.
    visit(w.m_bof);
    visit(w.m_index);
    visit(w.m_dimensions);
    for (auto& block : w.m_cellTable.m_rowBlocks) {
        for (auto& row : block.m_rows)
            visit(row);
        for (auto& cell : block.m_cellBlocks)
            visit(cell);
        visit(block.m_dbcell);
    }
    visit(w.m_window2);
    visit(w.m_eof);
}

} // namespace

bool Worksheet::Index::Decode() {
    // Four fixed 32-bit fields come first, then 32-bit positions while at least four bytes remain.
    // A trailing one to three bytes are left unread.
    ByteReader r(m_data);
    m_unused1 = r.U32();
    m_firstUsedRowIndex = r.U32();
    m_firstUnusedRowIndex = r.U32();
    m_unused2 = r.U32();
    m_DBCellPos.clear();
    while (r.Ok() && r.Remaining() >= 4)
        m_DBCellPos.push_back(r.U32());
    return r.Ok();
}

void Worksheet::Index::Encode() {
    m_data.clear();
    for (uint32_t v : {m_unused1, m_firstUsedRowIndex, m_firstUnusedRowIndex, m_unused2})
        PutU32(m_data, v);
    for (uint32_t pos : m_DBCellPos)
        PutU32(m_data, pos);
}

bool Worksheet::Dimensions::Decode() {
    ByteReader r(m_data);
    m_firstUsedRowIndex = r.U32();
    m_lastUsedRowIndexPlusOne = r.U32();
    m_firstUsedColumnIndex = r.U16();
    m_lastUsedColumnIndexPlusOne = r.U16();
    return r.Ok();
}

void Worksheet::Dimensions::Encode() {
    // Each Encode rebuilds m_data from the fields, so edits made after decoding are what gets
    // written.
    m_data.clear();
    PutU32(m_data, m_firstUsedRowIndex);
    PutU32(m_data, m_lastUsedRowIndexPlusOne);
    PutU16(m_data, m_firstUsedColumnIndex);
    PutU16(m_data, m_lastUsedColumnIndexPlusOne);
    PutU16(m_data, m_unused);
}

bool Worksheet::Window2::Decode() {
    ByteReader r(m_data);
    m_options = r.U16();
    return r.Ok();
}

void Worksheet::Window2::Encode() {
    m_data.clear();
    for (uint16_t v : {m_options, m_firstVisibleRowIndex, m_firstVisibleColumnIndex, m_gridLineColourIndex,
                       m_unused1, m_magnificationFactorPageBreakPreview, m_magnificationFactorNormalView})
        PutU16(m_data, v);
    PutU32(m_data, m_unused2);
}

bool RowBlock::Row::Decode() {
    ByteReader r(m_data);
    m_rowIndex = r.U16();
    m_firstCellColIndex = r.U16();
    m_lastCellColIndexPlusOne = r.U16();
    m_height = r.U16();
    return r.Ok();
}

void RowBlock::Row::Encode() {
    m_data.clear();
    for (uint16_t v :
         {m_rowIndex, m_firstCellColIndex, m_lastCellColIndexPlusOne, m_height, m_unused1, m_unused2})
        PutU16(m_data, v);
    PutU32(m_data, m_options);
}

bool RowBlock::DBCell::Decode() {
    ByteReader r(m_data);
    m_firstRowOffset = r.U32();
    m_offsets.clear();
    while (r.Ok() && r.Remaining() >= 2)
        m_offsets.push_back(r.U16());
    return r.Ok();
}

void RowBlock::DBCell::Encode() {
    m_data.clear();
    PutU32(m_data, m_firstRowOffset);
    for (uint16_t offset : m_offsets)
        PutU16(m_data, offset);
}

// Leaves the reader just past the six head bytes, so each cell type's Decode reads its own fields
// from there.
bool CellBlock::CellRecord::DecodeHead(ByteReader& r) {
    m_rowIndex = r.U16();
    m_colIndex = r.U16();
    m_XFRecordIndex = r.U16();
    return r.Ok();
}

void CellBlock::CellRecord::EncodeHead() {
    m_data.clear();
    PutU16(m_data, m_rowIndex);
    PutU16(m_data, m_colIndex);
    PutU16(m_data, m_XFRecordIndex);
}

bool CellBlock::Blank::Decode() {
    ByteReader r(m_data);
    return DecodeHead(r);
}

bool CellBlock::BoolErr::Decode() {
    ByteReader r(m_data);
    DecodeHead(r);
    m_value = r.U8();
    m_error = r.U8();
    return r.Ok();
}

bool CellBlock::LabelSST::Decode() {
    ByteReader r(m_data);
    DecodeHead(r);
    m_SSTRecordIndex = r.U32();
    return r.Ok();
}

void CellBlock::LabelSST::Encode() {
    EncodeHead();
    PutU32(m_data, m_SSTRecordIndex);
}

bool CellBlock::Label::Decode() {
    ByteReader r(m_data);
    return DecodeHead(r) && ReadUnicodeString(r, m_continueIndices, m_text, m_characterBudget);
}

bool CellBlock::MulBlank::Decode() {
    // After the head come 16-bit format indices and a 16-bit last column, so the rest must hold at
    // least two bytes and an even count.
    ByteReader r(m_data);
    if (!DecodeHead(r) || r.Remaining() < 2 || r.Remaining() % 2)
        return false;
    m_XFRecordIndices.assign(1, m_XFRecordIndex);
    while (r.Remaining() > 2)
        m_XFRecordIndices.push_back(r.U16());
    m_lastColIndex = r.U16();
    // Checks the count against the column span. Three cells from column 4 carry two formats after
    // the head, and last column 6 = 4 + 3 - 1.
    return r.Ok() && m_lastColIndex == m_colIndex + m_XFRecordIndices.size() - 1;
}

bool CellBlock::MulRK::Decode() {
    ByteReader r(m_data);
    // After row and column, each cell is a 16-bit format plus a 32-bit RK value (6 bytes), and a
    // 16-bit last column ends the record. So remaining must be at least 8 and remaining - 2 a
    // multiple of 6; two cells give 14.
    m_rowIndex = r.U16();
    m_colIndex = r.U16();
    if (!r.Ok() || r.Remaining() < 8 || (r.Remaining() - 2) % 6)
        return false;
    m_XFRK.clear();
    while (r.Remaining() > 2) {
        XFRK value;
        value.m_XFRecordIndex = r.U16();
        value.m_RKValue = r.U32();
        m_XFRK.push_back(value);
    }
    m_lastColIndex = r.U16();
    // The size check guarantees at least one pair, so front() exists; the first cell's format
    // fills the head field.
    m_XFRecordIndex = m_XFRK.front().m_XFRecordIndex;
    return r.Ok() && m_lastColIndex == m_colIndex + m_XFRK.size() - 1;
}

void CellBlock::MulRK::Encode() {
    m_data.clear();
    PutU16(m_data, m_rowIndex);
    PutU16(m_data, m_colIndex);
    for (const XFRK& value : m_XFRK) {
        PutU16(m_data, value.m_XFRecordIndex);
        PutU32(m_data, value.m_RKValue);
    }
    PutU16(m_data, m_lastColIndex);
}

bool CellBlock::Number::Decode() {
    ByteReader r(m_data);
    DecodeHead(r);
    m_value = r.F64();
    return r.Ok();
}

void CellBlock::Number::Encode() {
    EncodeHead();
    PutF64(m_data, m_value);
}

bool CellBlock::RK::Decode() {
    ByteReader r(m_data);
    DecodeHead(r);
    m_value = r.U32();
    return r.Ok();
}

void CellBlock::RK::Encode() {
    EncodeHead();
    PutU32(m_data, m_value);
}

double CellBlock::RK::ToDouble(uint32_t rk) {
    // Bit 1 set: the upper 30 bits are a signed integer (arithmetic shift). Clear: they are the
    // top of a double whose low 34 bits are zero. Bit 0 then divides by 100.
    const double value = (rk & 2) ? double(ToInteger(rk)) : DoubleOf(uint64_t(rk & 0xFFFFFFFCu) << 32);
    return (rk & 1) ? value / 100.0 : value;
}

bool CellBlock::RK::FromInteger(int64_t value, uint32_t& rk) {
    // Uses the 30-bit signed range, so the shift loses no bits. -1 gives 0xFFFFFFFE, and ToInteger
    // shifts it back to -1.
    if (value < -(int64_t(1) << 29) || value >= (int64_t(1) << 29))
        return false;
    rk = (uint32_t(value) << 2) | 2;
    return true;
}

bool CellBlock::RK::FromDouble(double value, uint32_t& rk) {
    const uint64_t bits = BitsOf(value);
    uint32_t candidate = 0;
    if (TopBits(value, candidate)) {
        rk = candidate & 0xFFFFFFFCu;
        return true;
    }
    if (!std::isfinite(value))
        return false;
    const double hundredfold = value * 100.0;
    if (TopBits(hundredfold, candidate) && BitsOf(ToDouble((candidate & 0xFFFFFFFCu) | 1)) == bits) {
        rk = (candidate & 0xFFFFFFFCu) | 1;
        return true;
    }
    // A whole number of hundredths (1.23 as 123 / 100).
    if (std::fabs(hundredfold) < double(1 << 29)) {
        const int64_t hundredths = std::llround(hundredfold);
        uint32_t integer = 0;
        if (FromInteger(hundredths, integer) && BitsOf(ToDouble(integer | 1)) == bits) {
            rk = integer | 1;
            return true;
        }
    }
    return false;
}

bool CellBlock::Formula::Decode() {
    ByteReader r(m_data);
    return DecodeHead(r);
}

uint16_t CellBlock::RowIndex() const {
    // Every alternative of m_record has m_rowIndex from CellRecord, so one generic lambda reads it
    // whichever record is held.
    return std::visit([](const auto& record) { return record.m_rowIndex; }, m_record);
}

uint32_t CellBlock::EncodedSize() {
    return std::visit([](auto& record) { return record.EncodedSize(); }, m_record);
}

size_t CellBlock::WriteTo(Bytes& out) {
    return std::visit([&](auto& record) { return record.WriteTo(out); }, m_record);
}

Worksheet::Worksheet() {
    m_bof.m_type = BOF::kWorksheet;
}

uint32_t Worksheet::EncodedSize() {
    uint32_t size = 0;
    ForEachRecord(*this, [&](auto& r) { size += r.EncodedSize(); });
    return size;
}

size_t Worksheet::WriteTo(Bytes& out) {
    size_t size = 0;
    ForEachRecord(*this, [&](auto& r) { size += r.WriteTo(out); });
    return size;
}

} // namespace YExcel
