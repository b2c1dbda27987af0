// The point-file writer: records filled field by field at their offsets, the size checked before
// anything is assembled, and the file replaced atomically.
#include "core/pointfile/PointFileWriter.h"

#include "core/base/Lang.h"
#include "core/platform/Encoding.h"
#include "core/platform/FileHelpers.h"
#include "core/pointfile/PointFileBytes.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <QSaveFile>

using namespace pointfile;

namespace {

constexpr int kVersion = kPointFileVersion;

// Bytes one contour adds: its record, one point record per landmark and per curve point, then one
// tooth record per tooth. The sum is taken in 64 bits so that huge lists cannot wrap before the
// size check. With 3 landmarks, 10 curve points and 1 tooth it is the contour record + 13 × 120 +
// 1224 bytes.
uint64_t ContourSize(const CurvedObject& c) {
    return kPointFileContourRecordSize +
           PointFilePointRecordSize(kVersion) * (uint64_t(c.landmarks.size()) + c.points.size()) +
           PointFileToothRecordSize(kVersion) * uint64_t(c.teeth.size());
}

// Appends the contour record, then its landmarks, curve points and teeth in the order ContourSize
// counts them. The record's offsets are absolute positions in `out`, so the landmarks must follow
// the record directly.
void AppendContour(const CurvedObject& c, QByteArray& out) {
    const size_t pointSize = PointFilePointRecordSize(kVersion);
    PointFileContourRecord rec;
    rec.kind = static_cast<uint32_t>(c.kind);
    rec.groupMask = static_cast<uint32_t>(c.groupMask);
    rec.modeMask = static_cast<uint32_t>(c.modeMask);
    rec.lineId = static_cast<uint32_t>(c.lineId);
    rec.landmarkIndex = static_cast<uint32_t>(c.landmarkIndex);
    rec.anchorCount = static_cast<uint32_t>(c.landmarks.size());
    rec.curveCount = static_cast<uint32_t>(c.points.size());
    rec.toothCount = static_cast<uint32_t>(c.teeth.size());
    rec.extStart = c.extStart;
    rec.extEnd = c.extEnd;
    // The whole file stays below 2 MB, so every offset fits in 32 bits.
    rec.anchorOffset = static_cast<uint32_t>(out.size() + kPointFileContourRecordSize);
    // Curve points follow the landmark records: if the landmarks start at 500 and there are 2 of
    // them, the curve points start at 500 + 2 × 120 = 740.
    rec.curveOffset = rec.anchorOffset + static_cast<uint32_t>(pointSize * c.landmarks.size());
    rec.toothOffset = rec.curveOffset + static_cast<uint32_t>(pointSize * c.points.size());
    StorePointFileContourRecord(rec, AppendRecord(out, kPointFileContourRecordSize));
    for (const AnchorPoint& p : c.landmarks)
        WritePointRecord(p, AppendRecord(out, pointSize));
    for (const AnchorPoint& p : c.points)
        WritePointRecord(p, AppendRecord(out, pointSize));
    for (const CToothObj& t : c.teeth)
        WriteToothRecord(t, AppendRecord(out, PointFileToothRecordSize(kVersion)));
}

// The set record comes before its contours, but its end offset is known only after them. Its space
// is appended first and the record is stored there afterwards.
void AppendSet(const CurvedObjectInfo& t, double zoom, QByteArray& out) {
    PointFileSetRecord rec;
    // The name goes through its ANSI form into the fixed-size name field.
    CStringToAnsi(t.name, rec.name.data(), rec.name.size());
    for (size_t i = 0; i < 4; ++i) {
        rec.colors[i] = t.colors[i].value;
        rec.widths[i] = t.widths[i];
    }
    rec.settings = {static_cast<uint32_t>(t.spareWords[0]), static_cast<uint32_t>(t.spareWords[1])};
    // The scale is the zoom passed by the caller, not a value held by the tracing.
    rec.scale = zoom;
    rec.rulerLength = t.rulerLength;
    rec.contourCount = static_cast<uint32_t>(t.objects.size());
    const qsizetype at = out.size();
    AppendRecord(out, kPointFileSetRecordSize);
    for (const CurvedObject& c : t.objects)
        AppendContour(c, out);
    // An absolute offset just past the set's last contour record, point or tooth.
    rec.endOffset = static_cast<uint32_t>(out.size());
    // Addressed through the saved position `at`, because a pointer taken before the contours were
    // appended could be stale if the array grew since.
    StorePointFileSetRecord(rec, reinterpret_cast<uint8_t*>(out.data()) + at);
}

// Null entries are dropped here, so the count check, the size and the writing all see the same
// list.
std::list<const CurvedObjectInfo*> PresentTracings(const std::list<CurvedObjectInfo*>& tracings) {
    std::list<const CurvedObjectInfo*> present;
    for (const CurvedObjectInfo* t : tracings)
        if (t)
            present.push_back(t);
    return present;
}

} // namespace

// The four 8-byte values after kPointRecValues are, in order, relAngle, relDist, polarAngle and
// polarDist.
void WritePointRecord(const AnchorPoint& point, uint8_t* out) {
    // Through the text form, so that the field always holds whole characters and its zero.
    CStringToAnsi(point.Name(), reinterpret_cast<char*>(out), kPointFilePointNameSize);
    StoreI32(out + kPointRecIndex, point.index);
    StoreI32(out + kPointRecType, point.type);
    StoreF64(out + kPointRecX, point.pt.x);
    StoreF64(out + kPointRecY, point.pt.y);
    StoreF64(out + kPointRecValues, point.relAngle);
    StoreF64(out + kPointRecValues + 8, point.relDist);
    StoreF64(out + kPointRecValues + 16, point.polarAngle);
    StoreF64(out + kPointRecValues + 24, point.polarDist);
}

// The layout is the resource id, then kPointFileToothPoints point records, then four 32-bit
// integers.
void WriteToothRecord(const CToothObj& tooth, uint8_t* out) {
    const size_t pointSize = PointFilePointRecordSize(kVersion);
    StoreU32(out + kToothRecResourceId, static_cast<uint32_t>(tooth.resourceId));
    for (int i = 0; i < kPointFileToothPoints; ++i)
        WritePointRecord(tooth.points[i], out + kToothRecPoints + pointSize * i);
    // The integers start right after the last point record.
    uint8_t* tail = out + kToothRecPoints + pointSize * kPointFileToothPoints;
    StoreI32(tail + 0, tooth.width);
    StoreI32(tail + 4, tooth.height);
    StoreI32(tail + 8, tooth.angle);
    StoreI32(tail + 12, tooth.kind);
}

// Counts exactly what EncodePointFile appends. The header and view record are always counted, even
// with no tracing, so the header's total length equals this value; the two must stay in step.
uint64_t PointFileContentSize(const std::list<CurvedObjectInfo*>& tracings) {
    uint64_t size = kPointFileHeaderSize + PointFileViewRecordSize(kVersion);
    for (const CurvedObjectInfo* t : PresentTracings(tracings)) {
        size += kPointFileSetRecordSize;
        for (const CurvedObject& c : t->objects)
            size += ContourSize(c);
    }
    return size;
}

PointFileWriteStatus EncodePointFile(const std::list<CurvedObjectInfo*>& tracings,
                                     const PointFileViewRecord& view, double zoom, QByteArray& out) {
    out.clear();
    const std::list<const CurvedObjectInfo*> present = PresentTracings(tracings);
    // Checked before the size, so a list with too many sets reports that first. `out` stays empty
    // because it was cleared above.
    if (present.size() > 1)
        return PointFileTooManySets;
    const uint64_t size = PointFileContentSize(tracings);
    // Refused before any byte is assembled.
    if (size > kPointFileMaxSize)
        return PointFileTooLarge;

    out.reserve(static_cast<qsizetype>(size));
    // Header space comes first; the header is filled last, once the set count and the total length
    // are known.
    AppendRecord(out, kPointFileHeaderSize);
    StorePointFileViewRecord(view, AppendRecord(out, PointFileViewRecordSize(kVersion)));
    for (const CurvedObjectInfo* t : present)
        AppendSet(*t, zoom, out);

    PointFileHeader header;
    header.setCount = static_cast<uint32_t>(present.size());
    header.totalLength = static_cast<uint32_t>(out.size());
    StorePointFileHeader(header, reinterpret_cast<uint8_t*>(out.data()));
    return PointFileWritten;
}

PointFileWriteStatus SavePointFile(const std::list<CurvedObjectInfo*>& tracings, const QString& path,
                                   const PointFileViewRecord& view, double zoom) {
    QByteArray content;
    const PointFileWriteStatus status = EncodePointFile(tracings, view, zoom, content);
    if (status == PointFileTooManySets) {
        LangMessageBox(QStringLiteral("病人点集数量不能超过一个！保存文件失败！"),
                       QStringLiteral("Patient point set number can't be more than one!Save file failed!"));
        return status;
    }
    if (status == PointFileTooLarge) {
        // A capped file could not be read back whole: the previous file is kept instead.
        LangMessageBox(QStringLiteral("点数据超过2M字节！"),
                       QStringLiteral("Point size more than 2M Bytes!"));
        return status;
    }

    // The new content goes to a temporary file beside the old one and replaces it only when every
    // byte was written, so a failure never leaves a half-written point file in its place.
    QSaveFile file(path);
    // Each later step runs only if the one before succeeded.
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = file.write(content) == content.size();
    // After cancelWriting, QSaveFile's commit discards the temporary file and leaves the file at
    // `path` untouched.
    if (!ok)
        file.cancelWriting();
    // The commit is evaluated before `ok`, so it runs even after a failed write.
    ok = CommitSaveFile(file) && ok;
    if (!ok) {
        LangMessageBoxStr(QStringLiteral("保存病人点文件\"%s\"失败！"),
                          QStringLiteral("Save patient point file \"%s\" failed!"), path);
        return PointFileWriteFailed;
    }
    return PointFileWritten;
}
