// Little-endian fields of the point file: loads and stores at a byte offset inside a record, a
// bounded cursor that hands out whole records only, and zeroed records appended to the output.
// Shared by the point-file writer and reader so that both see the same byte order.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pointfile {

inline uint16_t LoadU16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t LoadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t LoadI32(const uint8_t* p) {
    return static_cast<int32_t>(LoadU32(p));
}
inline uint64_t LoadU64(const uint8_t* p) {
    return uint64_t(LoadU32(p)) | (uint64_t(LoadU32(p + 4)) << 32);
}
inline int64_t LoadI64(const uint8_t* p) {
    return static_cast<int64_t>(LoadU64(p));
}
inline double LoadF64(const uint8_t* p) {
    const uint64_t bits = LoadU64(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

inline void StoreU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void StoreU32(uint8_t* p, uint32_t v) {
    StoreU16(p, uint16_t(v));
    StoreU16(p + 2, uint16_t(v >> 16));
}
inline void StoreI32(uint8_t* p, int32_t v) {
    StoreU32(p, static_cast<uint32_t>(v));
}
inline void StoreU64(uint8_t* p, uint64_t v) {
    StoreU32(p, uint32_t(v));
    StoreU32(p + 4, uint32_t(v >> 32));
}
inline void StoreI64(uint8_t* p, int64_t v) {
    StoreU64(p, static_cast<uint64_t>(v));
}
inline void StoreF64(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    StoreU64(p, bits);
}

// Walks a byte buffer record by record. Take(n) gives the next n bytes, or null (and the cursor
// stays where it was) when fewer remain, so a record is read only once it is whole.
class CByteCursor {
public:
    CByteCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    const uint8_t* Take(size_t n) {
        if (n > m_size - m_pos)
            return nullptr;
        m_pos += n;
        return m_data + (m_pos - n);
    }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_size - m_pos; }
    size_t Size() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Appends n zero bytes (the reserved bytes of a record stay zero) and returns where they begin;
// the pointer is valid until the next append.
inline uint8_t* AppendRecord(QByteArray& out, size_t n) {
    const qsizetype at = out.size();
    out.resize(at + static_cast<qsizetype>(n), '\0');
    return reinterpret_cast<uint8_t*>(out.data()) + at;
}

} // namespace pointfile
