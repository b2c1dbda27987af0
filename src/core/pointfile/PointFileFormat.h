// The point file ("*.pt"): a tracing and the view state it was digitized in, as fixed-size
// little-endian records. The record sizes of every version, the fixed records, and their field
// layout live here once; the writer and the reader fill and read points and teeth themselves.
//
// File: header, view record, then per point set (0 or 1) the set record followed, per contour,
// by the contour record, its anchor points, its curve points and its teeth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kPointFileMagic = 0xAABBCCDDu;
inline constexpr uint16_t kPointFileVersion = 4; // the version written; above 4 reads as 4
inline constexpr size_t kPointFileMaxSize = 0x200000;

inline constexpr size_t kPointFileHeaderSize = 16;
inline constexpr size_t kPointFileSetRecordSize = 272;
inline constexpr size_t kPointFileContourRecordSize = 192;
inline constexpr size_t kPointFileNameSize = 32; // tracing name: at most 31 bytes and the zero
inline constexpr size_t kPointFilePointNameSize = 64;
inline constexpr int kPointFileToothPoints = 10;

// Record sizes by version: version 1 has a short view record; versions 1 and 2 keep positions as
// integers in shorter point records, and so shorter tooth records.
size_t PointFileViewRecordSize(int version);
size_t PointFilePointRecordSize(int version);
size_t PointFileToothRecordSize(int version);

// Offsets inside a point record. From version 3: x and y are doubles at 72 and 80, the four
// re-placement values at 88..112. Versions 1 and 2: x and y are int32 at 72 and 76, then the four
// values at 80..104.
inline constexpr size_t kPointRecIndex = 64;
inline constexpr size_t kPointRecType = 68;
inline constexpr size_t kPointRecX = 72;
inline constexpr size_t kPointRecY = 80;
inline constexpr size_t kPointRecValues = 88;
inline constexpr size_t kPointRecYOld = 76;
inline constexpr size_t kPointRecValuesOld = 80;

// Offsets inside a tooth record: the first word is reserved (the picture is not stored); the ten
// template points follow; width, height, angle and kind come after the last point.
inline constexpr size_t kToothRecResourceId = 4;
inline constexpr size_t kToothRecPoints = 8;

struct PointFileHeader {
    uint32_t magic = kPointFileMagic;
    uint16_t version = kPointFileVersion;
    uint16_t minorVersion = 0;
    uint32_t setCount = 0;
    uint32_t totalLength = 0; // bytes of the whole file, header included
};

// The view state a point file keeps: what the digitizing view passes to the writer and gets back
// from the reader.
struct PointFileViewRecord {
    int rotationMode = 0;     // 0 none, 1 aligned on the FH plane, 2 free angle
    double rotationAngle = 0; // accumulated rotation of the image, degrees
    int64_t saveTime = 0;     // seconds since 1970-01-01 00:00 UTC
    int measureMode = 1;      // MeasureMode of the digitizing record: 1 Full, 2 Simple
};

struct PointFileSetRecord {
    std::array<char, kPointFileNameSize> name{}; // CP936, zero-ended
    std::array<uint32_t, 4> colors{};            // 0x00BBGGRR of drawing slots 0..3
    std::array<int32_t, 4> widths{};
    std::array<uint32_t, 2> settings{}; // width and height of the image digitized
    double scale = 1.0;                 // zoom at saving; positions are image pixels times this
    double rulerLength = 20.0;          // millimetres
    uint32_t contourCount = 0;
    uint32_t endOffset = 0; // just past the set's last record
};

struct PointFileContourRecord {
    uint32_t kind = 0;
    uint32_t groupMask = 0;
    uint32_t modeMask = 0;
    uint32_t lineId = 0;
    uint32_t landmarkIndex = 0;
    uint32_t anchorCount = 0;
    uint32_t anchorOffset = 0; // offset of the list that follows; written, never needed to read
    uint32_t curveCount = 0;
    double extStart = 0;
    double extEnd = 0;
    uint32_t curveOffset = 0;
    uint32_t toothCount = 0;
    uint32_t toothOffset = 0;
};

// Each Store writes every field of the record into `out`, which holds the record's size in zero
// bytes; each Load reads a record that is there whole.
void StorePointFileHeader(const PointFileHeader& h, uint8_t* out);
PointFileHeader LoadPointFileHeader(const uint8_t* in);
// The 152-byte view record of version 2 on (version 1's carries nothing that is read).
void StorePointFileViewRecord(const PointFileViewRecord& v, uint8_t* out);
PointFileViewRecord LoadPointFileViewRecord(const uint8_t* in);
void StorePointFileSetRecord(const PointFileSetRecord& s, uint8_t* out);
PointFileSetRecord LoadPointFileSetRecord(const uint8_t* in);
void StorePointFileContourRecord(const PointFileContourRecord& c, uint8_t* out);
PointFileContourRecord LoadPointFileContourRecord(const uint8_t* in);
