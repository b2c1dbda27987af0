// Record frame of the workbook stream.
#include "core/report/excel/ExcelRecord.h"

namespace YExcel {

// Reads the code and payload length, then appends each following CONTINUE payload to m_data and
// records where it starts. A payload of 8224 followed by a 100-byte CONTINUE gives 8324 data
// bytes, continue indices {8224}, and 8332 bytes consumed.
size_t Record::ReadFrom(const uint8_t* stream, size_t length) {
    if (length < 4)
        return 0;
    const size_t payload = GetU16(stream + 2);
    if (payload > length - 4)
        return 0;
    m_code = GetU16(stream);
    m_data.assign(stream + 4, stream + 4 + payload);
    m_continueIndices.clear();
    size_t position = 4 + payload;
    // Stops at the first record that is not a CONTINUE, or when fewer than 4 bytes remain.
    while (length - position >= 4 && GetU16(stream + position) == kContinueCode) {
        const size_t piece = GetU16(stream + position + 2);
        if (piece > length - position - 4)
            return 0;
        m_continueIndices.push_back(uint32_t(m_data.size()));
        m_data.insert(m_data.end(), stream + position + 4, stream + position + 4 + piece);
        position += 4 + piece;
    }
    m_dataSize = uint32_t(m_data.size());
    m_recordSize = uint32_t(position);
    // Decode runs on the joined payload; if it fails, the whole read returns 0.
    return Decode() ? position : 0;
}

std::vector<uint32_t> Record::PieceStarts() const {
    if (!m_continueIndices.empty())
        return m_continueIndices;
    std::vector<uint32_t> starts;
    // Without recorded or planned offsets, the payload is cut every 8224 bytes: 20000 bytes give
    // {8224, 16448}, while exactly 8224 give none.
    for (uint32_t start = kMaxPayloadPiece; start < m_dataSize; start += kMaxPayloadPiece)
        starts.push_back(start);
    return starts;
}

uint32_t Record::PayloadSize() {
    m_continueIndices.clear(); // a record that splits its payload itself plans them in Encode
    Encode();
    m_dataSize = uint32_t(m_data.size());
    return m_dataSize;
}

uint32_t Record::EncodedSize() {
    PayloadSize();
    // One 4-byte header for the first piece and one more for each CONTINUE.
    m_recordSize = 4 + m_dataSize + 4 * uint32_t(PieceStarts().size());
    return m_recordSize;
}

size_t Record::WriteTo(Bytes& out) {
    PayloadSize();
    const size_t before = out.size();
    std::vector<uint32_t> starts = PieceStarts();
    // Appending the end lets each loop step write the piece between two consecutive offsets.
    starts.push_back(m_dataSize);
    uint32_t begin = 0;
    uint16_t code = m_code;
    for (uint32_t end : starts) {
        PutU16(out, code);
        PutU16(out, uint16_t(end - begin));
        out.insert(out.end(), m_data.begin() + begin, m_data.begin() + end);
        begin = end;
        // Only the first piece carries the record's own code.
        code = kContinueCode;
    }
    m_recordSize = uint32_t(out.size() - before);
    return m_recordSize;
}

bool BOF::Decode() {
    ByteReader r(m_data);
    m_version = r.U16();
    m_type = r.U16();
    if (!r.Ok())
        return false;
    // Older writers end the record early; the rest keeps its defaults.
    if (r.Remaining() >= 12) {
        m_buildIdentifier = r.U16();
        m_buildYear = r.U16();
        m_fileHistoryFlags = r.U32();
        m_lowestExcelVersion = r.U32();
    }
    return true;
}

// Always writes all six fields, 16 bytes in total.
void BOF::Encode() {
    m_data.clear();
    PutU16(m_data, m_version);
    PutU16(m_data, m_type);
    PutU16(m_data, m_buildIdentifier);
    PutU16(m_data, m_buildYear);
    PutU32(m_data, m_fileHistoryFlags);
    PutU32(m_data, m_lowestExcelVersion);
}

} // namespace YExcel
