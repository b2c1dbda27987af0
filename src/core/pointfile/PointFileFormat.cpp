// Field layout of the fixed point-file records, at the byte offsets of the format. Reserved bytes
// are left as the caller's zeros when storing and never looked at when loading.
#include "core/pointfile/PointFileFormat.h"

#include "core/pointfile/PointFileBytes.h"

#include <cstring>

using namespace pointfile;

// Version 1's view record is 136 bytes and later ones are 152. Only the first 28 bytes hold fields
// that are loaded or stored, and the rest is reserved.
size_t PointFileViewRecordSize(int version) {
    return version <= 1 ? 136 : 152;
}

// Point records are 112 bytes while positions are int32 (versions 1 and 2) and 120 once they are
// doubles. Version 0 and below also get 112.
size_t PointFilePointRecordSize(int version) {
    return version <= 2 ? 112 : 120;
}

// For example, version 4 gives 8 + 10 × 120 + 16 = 1224 bytes and versions 1 and 2 give 8 + 10 ×
// 112 + 16 = 1144. The trailing 16 are width, height, angle and kind.
size_t PointFileToothRecordSize(int version) {
    return kToothRecPoints + kPointFileToothPoints * PointFilePointRecordSize(version) + 16;
}

// The header uses all 16 bytes: magic at 0..3, version at 4..5, minor version at 6..7, set count
// at 8..11 and total length at 12..15.
void StorePointFileHeader(const PointFileHeader& h, uint8_t* out) {
    StoreU32(out + 0, h.magic);
    StoreU16(out + 4, h.version);
    StoreU16(out + 6, h.minorVersion);
    StoreU32(out + 8, h.setCount);
    StoreU32(out + 12, h.totalLength);
}

PointFileHeader LoadPointFileHeader(const uint8_t* in) {
    PointFileHeader h;
    h.magic = LoadU32(in + 0);
    h.version = LoadU16(in + 4);
    h.minorVersion = LoadU16(in + 6);
    h.setCount = LoadU32(in + 8);
    h.totalLength = LoadU32(in + 12);
    return h;
}

// The rotation mode is at 0, the angle at 8 (bytes 4..7 stay zero), the save time at 16 and the
// measure mode at 24.
void StorePointFileViewRecord(const PointFileViewRecord& v, uint8_t* out) {
    StoreU32(out + 0, static_cast<uint32_t>(v.rotationMode));
    StoreF64(out + 8, v.rotationAngle);
    StoreI64(out + 16, v.saveTime);
    StoreU32(out + 24, static_cast<uint32_t>(v.measureMode));
}

PointFileViewRecord LoadPointFileViewRecord(const uint8_t* in) {
    PointFileViewRecord v;
    v.rotationMode = static_cast<int>(LoadU32(in + 0));
    v.rotationAngle = LoadF64(in + 8);
    v.saveTime = LoadI64(in + 16);
    v.measureMode = static_cast<int>(LoadU32(in + 24));
    return v;
}

// The name is at 0..31, colours at 32..47, widths at 52..67, the two settings at 84 and 88, scale
// at 96, ruler length at 104, contour count at 128 and end offset at 132. Bytes 48..51, 68..83,
// 92..95, 112..127 and 136..271 stay zero.
void StorePointFileSetRecord(const PointFileSetRecord& s, uint8_t* out) {
    // All 32 name bytes are copied as they are, so keeping the zero end inside them is up to the
    // caller.
    std::memcpy(out, s.name.data(), kPointFileNameSize);
    for (size_t i = 0; i < 4; ++i) {
        StoreU32(out + 32 + 4 * i, s.colors[i]);
        StoreI32(out + 52 + 4 * i, s.widths[i]);
    }
    StoreU32(out + 84, s.settings[0]);
    StoreU32(out + 88, s.settings[1]);
    StoreF64(out + 96, s.scale);
    StoreF64(out + 104, s.rulerLength);
    StoreU32(out + 128, s.contourCount);
    StoreU32(out + 132, s.endOffset);
}

PointFileSetRecord LoadPointFileSetRecord(const uint8_t* in) {
    PointFileSetRecord s;
    std::memcpy(s.name.data(), in, kPointFileNameSize);
    for (size_t i = 0; i < 4; ++i) {
        s.colors[i] = LoadU32(in + 32 + 4 * i);
        s.widths[i] = LoadI32(in + 52 + 4 * i);
    }
    s.settings[0] = LoadU32(in + 84);
    s.settings[1] = LoadU32(in + 88);
    s.scale = LoadF64(in + 96);
    s.rulerLength = LoadF64(in + 104);
    s.contourCount = LoadU32(in + 128);
    s.endOffset = LoadU32(in + 132);
    return s;
}

void StorePointFileContourRecord(const PointFileContourRecord& c, uint8_t* out) {
    StoreU32(out + 0, c.kind);
    StoreU32(out + 4, c.groupMask);
    StoreU32(out + 8, c.modeMask);
    StoreU32(out + 12, c.lineId);
    StoreU32(out + 16, c.landmarkIndex);
    StoreU32(out + 148, c.anchorCount);
    StoreU32(out + 152, c.anchorOffset);
    StoreU32(out + 156, c.curveCount);
    StoreF64(out + 160, c.extStart);
    StoreF64(out + 168, c.extEnd);
    StoreU32(out + 176, c.curveOffset);
    StoreU32(out + 180, c.toothCount);
    StoreU32(out + 184, c.toothOffset);
}

PointFileContourRecord LoadPointFileContourRecord(const uint8_t* in) {
    PointFileContourRecord c;
    c.kind = LoadU32(in + 0);
    c.groupMask = LoadU32(in + 4);
    c.modeMask = LoadU32(in + 8);
    c.lineId = LoadU32(in + 12);
    c.landmarkIndex = LoadU32(in + 16);
    c.anchorCount = LoadU32(in + 148);
    c.anchorOffset = LoadU32(in + 152);
    c.curveCount = LoadU32(in + 156);
    c.extStart = LoadF64(in + 160);
    c.extEnd = LoadF64(in + 168);
    c.curveOffset = LoadU32(in + 176);
    c.toothCount = LoadU32(in + 180);
    c.toothOffset = LoadU32(in + 184);
    return c;
}
