// The frame of every record of the workbook stream (16-bit code, 16-bit length, payload; a payload
// longer than 8224 bytes goes on in CONTINUE records) and the two records that open and close
// each part of the stream.
#pragma once

#include "core/report/excel/ExcelBytes.h"

#include <cstdint>
#include <vector>

namespace YExcel {

constexpr uint16_t kContinueCode = 0x003C;
constexpr uint32_t kMaxPayloadPiece = 8224;

class Record {
public:
    explicit Record(uint16_t code = 0) : m_code(code) {}
    virtual ~Record() = default;

    // Parses the record at the start of `stream` together with the CONTINUE records after it.
    // Returns the bytes consumed, or 0 when it runs past `length` or its fields are malformed.
    virtual size_t ReadFrom(const uint8_t* stream, size_t length);
    // Appends the record (and its CONTINUE records) to `out`; returns the bytes written.
    virtual size_t WriteTo(Bytes& out);
    // Computes the payload from the fields and stores its size.
    virtual uint32_t PayloadSize();
    // Computes and stores the bytes the record takes in the stream: 4 + payload + 4 per CONTINUE.
    virtual uint32_t EncodedSize();

    // Code of the record at `stream`, or 0 when fewer than 4 bytes remain.
    static uint16_t PeekCode(const uint8_t* stream, size_t length) {
        return length >= 4 ? GetU16(stream) : 0;
    }

    uint16_t m_code;
    Bytes m_data;
    uint32_t m_dataSize = 0;
    uint32_t m_recordSize = 0;
    // Payload offsets where a CONTINUE record begins (read, or planned by a record that splits
    // its payload itself).
    std::vector<uint32_t> m_continueIndices;

protected:
    // Fields from m_data (after a read); false when the payload is too short or inconsistent.
    virtual bool Decode() { return true; }
    // Fields into m_data (before a size computation or a write).
    virtual void Encode() {}
    // Offsets where the pieces after the first begin.
    std::vector<uint32_t> PieceStarts() const;
};

// A record kind of its own code: `kCode`, and a default constructor that sets it.
template <uint16_t Code, typename Base = Record> struct CodedRecord : Base {
    static constexpr uint16_t kCode = Code;
    CodedRecord() : Base(Code) {}
};

struct BOF : CodedRecord<0x0809> {
    enum Type : uint16_t { kGlobals = 0x0005, kWorksheet = 0x0010 };
    static constexpr uint16_t kBiff8 = 0x0600;

    uint16_t m_version = kBiff8;
    uint16_t m_type = kGlobals;
    uint16_t m_buildIdentifier = 0x19A0;
    uint16_t m_buildYear = 0x07CD;
    uint32_t m_fileHistoryFlags = 0x0000C0C9;
    uint32_t m_lowestExcelVersion = 0x00000306;

protected:
    bool Decode() override;
    void Encode() override;
};

struct YEOF : CodedRecord<0x000A> {
protected:
    void Encode() override { m_data.clear(); }
};

} // namespace YExcel
