// Little-endian field access for the workbook files: a bounded reader that never reads past its
// data, and writers that append to a byte buffer. Both file layers use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace YExcel {

using Bytes = std::vector<uint8_t>;

inline uint16_t GetU16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t GetU64(const uint8_t* p) {
    return uint64_t(GetU32(p)) | (uint64_t(GetU32(p + 4)) << 32);
}

inline void SetU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void SetU32(uint8_t* p, uint32_t v) {
    SetU16(p, uint16_t(v));
    SetU16(p + 2, uint16_t(v >> 16));
}

inline void PutU8(Bytes& out, uint8_t v) {
    out.push_back(v);
}
inline void PutU16(Bytes& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void PutU32(Bytes& out, uint32_t v) {
    PutU16(out, uint16_t(v));
    PutU16(out, uint16_t(v >> 16));
}
inline void PutF64(Bytes& out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(out, uint32_t(bits));
    PutU32(out, uint32_t(bits >> 32));
}

// Reads fields in order. A read past the end marks the reader failed and yields zeros, so a
// decoder reads all its fields and checks Ok() once.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit ByteReader(const Bytes& data) : m_data(data.data()), m_size(data.size()) {}

    uint8_t U8() { return Take(1) ? m_data[m_pos - 1] : 0; }
    uint16_t U16() { return Take(2) ? GetU16(m_data + m_pos - 2) : 0; }
    uint32_t U32() { return Take(4) ? GetU32(m_data + m_pos - 4) : 0; }
    double F64() {
        if (!Take(8))
            return 0.0;
        const uint64_t bits = GetU64(m_data + m_pos - 8);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // Pointer to the next n bytes (null and failed when fewer remain).
    const uint8_t* Raw(size_t n) { return Take(n) ? m_data + m_pos - n : nullptr; }
    void Skip(size_t n) { Take(n); }

    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_size - m_pos; }
    bool Ok() const { return m_ok; }
    void Fail() { m_ok = false; }

private:
    bool Take(size_t n) {
        if (!m_ok || n > m_size - m_pos) {
            m_ok = false;
            return false;
        }
        m_pos += n;
        return true;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace YExcel
