// The point-file reader: every record is taken whole from a bounded cursor, every count is checked
// against the bytes that remain before anything is reserved, and the file is decoded into a fresh
// tracing that reaches the caller's list only when the whole file was read.
#include "core/pointfile/PointFileReader.h"

#include "core/base/Lang.h"
#include "core/base/ResourceImage.h"
#include "core/base/StoredNames.h"
#include "core/database/PatientProcess.h"
#include "core/engine/CephCatalogue.h"
#include "core/platform/Encoding.h"
#include "core/platform/Format.h"
#include "core/platform/Messages.h"
#include "core/pointfile/PointFileBytes.h"
#include "core/tracing/CardinalSpline.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/RotationAngles.h"
#include "core/tracing/ToothPictures.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

using namespace pointfile;

namespace {

// PointFileSetEngine stores the engine and PointFileGetEngine loads it, both atomically. While it
// is null, curve points keep their stored names and the view gets kNoMethodType.
std::atomic<IPointFileEngine*> g_engine{nullptr};

// Curve points that older tracings named by description; they take the landmark's key instead.
struct renamed_point {
    const char* storedName;
    int landmarkIndex;
};
// Each stored name is looked for with HasName exactly as spelled here, so it must keep the
// spelling the files carry.
constexpr renamed_point kRenamedCurvePoints[] = {
    {"L1 Latial Gingival Border", 51},
    {"U1 Latial Gingival Border", 56},
};

// A NaN or infinite coordinate makes the whole file count as damaged rather than producing an
// unusable point.
bool IsFinitePoint(const AnchorPoint& p) {
    return std::isfinite(p.pt.x) && std::isfinite(p.pt.y);
}

// This linearly scans every row of every tooth-picture table. The cache below holds only these
// ids, so it can never grow past the tables' contents.
bool IsToothPictureId(int id) {
    for (const auto& table : kToothPictureIds)
        for (const auto& row : table)
            if (std::find(row.begin(), row.end(), id) != row.end())
                return true;
    return false;
}

// The tooth picture of a resource id. Tooth pictures are decoded once and shared afterwards (the
// images are implicitly shared), so a file's teeth, and each layer of a superimposition, cost no
// further decoding; any other id is looked up as it stands.
QImage ToothPicture(int id) {
    // The function-local statics are created once, and the map is touched only under the mutex.
    // Ids that are not tooth pictures never take the lock.
    static std::mutex mutex;
    static std::map<int, QImage> cache;
    QImage image;
    if (!IsToothPictureId(id)) {
        LoadResourceImage(id, QStringLiteral("PNG"), image);
        return image;
    }
    std::lock_guard lock(mutex);
    const auto it = cache.find(id);
    if (it != cache.end())
        return it->second;
    // Only a successful load is cached, so a failing id returns a null image now and is tried
    // again on its next use.
    if (LoadResourceImage(id, QStringLiteral("PNG"), image))
        cache.emplace(id, image);
    return image;
}

// The reason is kept in out.error; LoadPointFile's message for a damaged file names only the path.
PointFileReadStatus Damaged(point_file_content& out, const QString& why) {
    out.error = why;
    return PointFileDamaged;
}

// The first matching entry wins. Without an engine, every name stays as stored.
void RenameCurvePoint(AnchorPoint& p) {
    IPointFileEngine* engine = PointFileGetEngine();
    if (!engine)
        return;
    for (const renamed_point& r : kRenamedCurvePoints)
        if (p.HasName(QString::fromLatin1(r.storedName))) {
            p.SetName(engine->GetPointNameByIndex(r.landmarkIndex));
            return;
        }
}

// The outline through the curve points by kind: a closed curve, straight lines, or an open curve
// for every other kind.
void BuildPath(CurvedObject& c) {
    // The path is emptied first so that rebuilding never appends to an earlier outline.
    c.path = QPainterPath();
    const std::vector<QPointF> pts = c.CurvePointsF();
    if (c.kind == ContourClosedCurve)
        AddCardinalCurve(c.path, pts, true);
    else if (c.kind == ContourPolyline)
        AddPolyline(c.path, pts);
    else
        AddCardinalCurve(c.path, pts, false);
}

// Reads `count` point records into `list`; false when one holds a position that is not a number.
bool ReadPoints(CByteCursor& in, int version, uint32_t count, std::vector<AnchorPoint>& list) {
    // The list is appended to, not cleared. The reserve is bounded because ReadContour has already
    // checked the count against the bytes left.
    const size_t size = PointFilePointRecordSize(version);
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        AnchorPoint p;
        // When fewer than `size` bytes remain, Take gives null and ReadPointRecord returns 0, so a
        // cut-off record fails the same way as a non-finite one.
        if (CPatientProcess::ReadPointRecord(version, &p, in.Take(size), size) == 0 || !IsFinitePoint(p))
            return false;
        list.push_back(p);
    }
    return true;
}

// Reads in file order: the contour record, then its anchor points, curve points and teeth. `c` may
// be partly filled when a damaged status comes back.
PointFileReadStatus ReadContour(CByteCursor& in, int version, CurvedObject& c, point_file_content& out) {
    const uint8_t* rec = in.Take(kPointFileContourRecordSize);
    if (!rec)
        return Damaged(out, QStringLiteral("a contour record is cut off"));
    const PointFileContourRecord r = LoadPointFileContourRecord(rec);
    // The sum is taken in 64 bits so that counts near 2^32 cannot wrap. For example, in version 4
    // with 3 anchors, 5 curve points and 1 tooth, 120 × 8 + 1224 = 2184 bytes must remain.
    const uint64_t pointSize = PointFilePointRecordSize(version);
    const uint64_t need = pointSize * (uint64_t(r.anchorCount) + r.curveCount) +
                          PointFileToothRecordSize(version) * uint64_t(r.toothCount);
    // This check comes before any reserve, so an absurd count is rejected instead of allocating
    // memory.
    if (need > in.Remaining())
        return Damaged(out, QStringLiteral("a contour counts more points and teeth than the file holds"));
    if (!std::isfinite(r.extStart) || !std::isfinite(r.extEnd))
        return Damaged(out, QStringLiteral("a line extension is not a number"));

    c.kind = static_cast<int>(r.kind);
    c.groupMask = static_cast<int>(r.groupMask);
    c.modeMask = static_cast<int>(r.modeMask);
    c.lineId = static_cast<int>(r.lineId);
    c.landmarkIndex = static_cast<int>(r.landmarkIndex);
    c.extStart = r.extStart;
    c.extEnd = r.extEnd;
    if (!ReadPoints(in, version, r.anchorCount, c.landmarks) ||
        !ReadPoints(in, version, r.curveCount, c.points))
        return Damaged(out, QStringLiteral("a point position is not a number"));
    // Only curve points are renamed; the anchor landmarks keep their stored names.
    for (AnchorPoint& p : c.points)
        RenameCurvePoint(p);
    // The outline is built after renaming and before the teeth are read; it depends only on the
    // curve points.
    BuildPath(c);

    const size_t toothSize = PointFileToothRecordSize(version);
    // The reserve is bounded by the size check above, which already counted every tooth record.
    c.teeth.reserve(r.toothCount);
    for (uint32_t i = 0; i < r.toothCount; ++i) {
        CToothObj tooth;
        if (CPatientProcess::ReadToothRecord(version, &tooth, in.Take(toothSize), toothSize) == 0 ||
            !std::all_of(tooth.points.begin(), tooth.points.end(), IsFinitePoint))
            return Damaged(out, QStringLiteral("a tooth point position is not a number"));
        tooth.image = ToothPicture(tooth.resourceId);
        // Teeth are queried one by one until a lookup gives 0 or more, and that first table then
        // stands for the whole file.
        if (out.toothTable < 0)
            out.toothTable = FindToothImageTable(tooth.kind, tooth.resourceId);
        c.teeth.push_back(tooth);
    }
    return PointFileReadOk;
}

// Reads the set record and its contours, and hands out.tracing a tracing only when every contour
// was read.
PointFileReadStatus ReadSet(CByteCursor& in, point_file_content& out) {
    const uint8_t* rec = in.Take(kPointFileSetRecordSize);
    if (!rec)
        return Damaged(out, QStringLiteral("the point set record is cut off"));
    const PointFileSetRecord set = LoadPointFileSetRecord(rec);
    // The set's end offset and the header's total length are not used: every record below is
    // bounded by the bytes actually left, and other writers leave those fields stale.
    if (!std::isfinite(set.scale) || !std::isfinite(set.rulerLength))
        return Damaged(out, QStringLiteral("the scale or ruler length is not a number"));
    // Each contour needs at least its 192-byte record, so for example 10 contours need 1920 bytes.
    // This stops a huge count from driving the loop.
    if (uint64_t(set.contourCount) * kPointFileContourRecordSize > in.Remaining())
        return Damaged(out, QStringLiteral("the point set counts more contours than the file holds"));

    // The tracing stays owned here until every contour has been read. On any failure it is
    // destroyed, and out.tracing stays empty.
    auto t = std::make_unique<CurvedObjectInfo>();
    for (size_t i = 0; i < 4; ++i) {
        t->colors[i] = CColorRef(set.colors[i]);
        t->widths[i] = set.widths[i];
    }
    t->spareWords = {static_cast<int32_t>(set.settings[0]), static_cast<int32_t>(set.settings[1])};
    t->scale = set.scale;
    t->rulerLength = set.rulerLength;
    // Version 1 files have no view record, so their tracing gets measure mode 0.
    t->measureMode = out.hasViewRecord ? out.view.measureMode : 0;
    for (uint32_t i = 0; i < set.contourCount; ++i) {
        CurvedObject c;
        const PointFileReadStatus status = ReadContour(in, out.version, c, out);
        if (status != PointFileReadOk)
            return status;
        t->objects.push_back(std::move(c));
    }
    // The name is decoded over its 32 bytes and then passed through TranslateMethodName.
    t->name = TranslateMethodName(AnsiToCString(set.name.data(), set.name.size()));
    out.tracing = std::move(t);
    return PointFileReadOk;
}

// The view record's effect on a view: version 1 only resets the rotation mode; from version 2 the
// stored state, with the angle of versions 2 and 3 turned the other way, and rotation only in an
// image view.
void RestoreViewRecord(const point_file_content& content, IPointFileView& view) {
    // Starts from the view's current record, so every field the file does not supply keeps the
    // view's value.
    PointFileViewRecord record = view.GetViewRecord();
    if (!content.hasViewRecord) {
        record.rotationMode = 0;
    } else {
        // A rotation mode is taken from the file only when the view kind is 0; any other view gets
        // mode 0.
        record.rotationMode = view.GetViewKind() == 0 ? content.view.rotationMode : 0;
        record.rotationAngle =
            content.version < 4 ? ReverseAngle(content.view.rotationAngle) : content.view.rotationAngle;
        record.saveTime = content.view.saveTime;
        record.measureMode = content.view.measureMode;
    }
    view.SetViewRecord(record);
}

// The decoded tracing's settings and contours into a tracing already in the list: its own
// contours stay in front of the file's.
void MergeInto(CurvedObjectInfo& target, CurvedObjectInfo& read) {
    // The settings are overwritten with the file's. splice moves the list nodes without copying,
    // which leaves read.objects empty.
    target.name = read.name;
    target.colors = read.colors;
    target.widths = read.widths;
    target.spareWords = read.spareWords;
    target.scale = read.scale;
    target.rulerLength = read.rulerLength;
    target.measureMode = read.measureMode;
    target.objects.splice(target.objects.end(), read.objects);
}

} // namespace

void PointFileSetEngine(IPointFileEngine* engine) {
    g_engine.store(engine);
}

IPointFileEngine* PointFileGetEngine() {
    return g_engine.load();
}

// Returns the bytes consumed, which is the record size, or 0 on null input or a short buffer. For
// version 4 the four values are read from 88..119 of 120 bytes, and for version 2 from 80..111 of
// 112.
size_t CPatientProcess::ReadPointRecord(int version, AnchorPoint* point, const uint8_t* bytes, size_t size) {
    const size_t n = PointFilePointRecordSize(version);
    if (!point || !bytes || size < n)
        return 0;
    // The first 64 bytes hold the point's name, converted over their full width.
    point->SetName(AnsiToCString(reinterpret_cast<const char*>(bytes), kPointFilePointNameSize));
    point->index = LoadI32(bytes + kPointRecIndex);
    point->type = LoadI32(bytes + kPointRecType);
    size_t values = kPointRecValues;
    if (version >= 3) {
        point->pt = CZevraPoint(LoadF64(bytes + kPointRecX), LoadF64(bytes + kPointRecY));
    } else {
        point->pt = CZevraPoint(LoadI32(bytes + kPointRecX), LoadI32(bytes + kPointRecYOld));
        values = kPointRecValuesOld;
    }
    point->relAngle = LoadF64(bytes + values);
    point->relDist = LoadF64(bytes + values + 8);
    point->polarAngle = LoadF64(bytes + values + 16);
    point->polarDist = LoadF64(bytes + values + 24);
    return n;
}

// Returns the record size, or 0 on null input or a short buffer. Each of the ten point reads gets
// exactly one record's bytes, so each one succeeds.
size_t CPatientProcess::ReadToothRecord(int version, CToothObj* tooth, const uint8_t* bytes, size_t size) {
    const size_t n = PointFileToothRecordSize(version);
    if (!tooth || !bytes || size < n)
        return 0;
    const size_t pointSize = PointFilePointRecordSize(version);
    tooth->resourceId = static_cast<int>(LoadU32(bytes + kToothRecResourceId));
    for (int i = 0; i < kPointFileToothPoints; ++i)
        ReadPointRecord(version, &tooth->points[i], bytes + kToothRecPoints + pointSize * i, pointSize);
    // In version 4 the tail starts at 8 + 10 × 120 = 1208, which puts width at 1208, height at
    // 1212, angle at 1216 and kind at 1220, ending at 1224.
    const uint8_t* tail = bytes + kToothRecPoints + pointSize * kPointFileToothPoints;
    tooth->width = LoadI32(tail + 0);
    tooth->height = LoadI32(tail + 4);
    tooth->angle = LoadI32(tail + 8);
    tooth->kind = LoadI32(tail + 12);
    return n;
}

// Decodes a whole buffer into `out`, which is reset first so nothing from an earlier call
// survives. Only PointFileReadOk with one set leaves a tracing in it.
PointFileReadStatus DecodePointFile(const uint8_t* data, size_t size, point_file_content& out) {
    out = point_file_content();
    // Null data counts as empty, which then fails as a file shorter than its header.
    if (!data)
        size = 0;
    // The 0x200000-byte limit is checked before anything is read, whatever the header claims.
    if (size > kPointFileMaxSize)
        return PointFileOverLimit;
    CByteCursor in(data, size);
    const uint8_t* rec = in.Take(kPointFileHeaderSize);
    if (!rec)
        return Damaged(out, QStringLiteral("the file is shorter than its header"));
    out.header = LoadPointFileHeader(rec);
    if (out.header.magic != kPointFileMagic)
        return PointFileBadMagic;
    if (out.header.version == 0)
        return PointFileBadVersion;
    // Versions above 4 are read as version 4. For example, a header version of 7 gives out.version
    // = 4, while the header keeps the 7.
    out.version = std::min<int>(out.header.version, kPointFileVersion);

    // Version 1's record is taken only to step past it; from version 2 on it is loaded.
    rec = in.Take(PointFileViewRecordSize(out.version));
    if (!rec)
        return Damaged(out, QStringLiteral("the view record is cut off"));
    if (out.version >= 2) {
        out.hasViewRecord = true;
        out.view = LoadPointFileViewRecord(rec);
    }
    // The set count is checked after the view record is loaded, so a caller can still restore the
    // view state of a file with several sets.
    if (out.header.setCount > 1)
        return PointFileManySets;
    // A file with no set is valid and leaves out.tracing empty.
    if (out.header.setCount == 0)
        return PointFileReadOk;
    return ReadSet(in, out);
}

namespace {

// One byte more than the limit is enough to tell an oversized file, whatever its size claims.
bool ReadPointFileBytes(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reading one byte past the limit gives a buffer of limit + 1 bytes for any larger file, which
    // DecodePointFile then reports as over the limit.
    bytes = file.read(static_cast<qint64>(kPointFileMaxSize) + 1);
    return file.error() == QFileDevice::NoError;
}

} // namespace

// True only when decoding gives PointFileReadOk, which includes a file with no point set.
bool IsReadablePointFile(const QString& path) {
    QByteArray bytes;
    if (!ReadPointFileBytes(path, bytes))
        return false;
    point_file_content content;
    return DecodePointFile(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                           content) == PointFileReadOk;
}

// Returns 1 when the caller may go on and 0 when loading failed or the frame was closed. The list
// holds at most one tracing both before and after.
int CPatientProcess::LoadPointFile(std::list<CurvedObjectInfo*>& tracings, const QString& path,
                                   IPointFileView* view) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return 0;
    if (tracings.size() > 1) {
        LangMessageBox(QStringLiteral("病人点集数量不能超过一个！打开文件失败！"),
                       QStringLiteral("Patient point set number can't be more than one!Open file failed!"));
        return 0;
    }

    QByteArray bytes;
    // Without a view, an unreadable file returns 1 with nothing loaded. With a view, the user
    // either continues (a redraw and 1) or the frame is closed (0).
    if (!ReadPointFileBytes(path, bytes)) {
        if (!view)
            return 1;
        if (LangConfirmStr(QStringLiteral("加载病人数据'%s'失败！是否继续？"),
                           QStringLiteral("Load patient data '%s' failed! Continue?"), path)) {
            view->Redraw(true);
            return 1;
        }
        view->CloseFrame();
        return 0;
    }

    point_file_content content;
    const PointFileReadStatus status =
        DecodePointFile(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), content);
    // The raw bytes are released once decoded; only `content` is used from here on.
    bytes = QByteArray();
    switch (status) {
    case PointFileBadMagic:
        // The message shows the magic in hex followed by version.minor.
        ShowMessage(FormatText(QStringLiteral("Point file has wrong magic: %x, "),
                               {FormatArg(static_cast<long long>(content.header.magic))}) +
                    FormatText(QStringLiteral("%d."), {Arg(int(content.header.version))}) +
                    FormatText(QStringLiteral("%d"), {Arg(int(content.header.minorVersion))}));
        return 0;
    case PointFileBadVersion:
        ShowMessage(FormatText(QStringLiteral("Point file has wrong version %d."),
                               {Arg(int(content.header.version))}) +
                    FormatText(QStringLiteral("%d"), {Arg(int(content.header.minorVersion))}));
        return 0;
    case PointFileManySets:
        // A file with several sets still hands its view state to the view before it is refused.
        if (view)
            RestoreViewRecord(content, *view);
        LangMessageBox(QStringLiteral("所有点数据集数量超过一个，加载失败！"),
                       QStringLiteral("All point data set number is more than one, load failed!"));
        return 0;
    case PointFileOverLimit:
        LangMessageBoxStr(QStringLiteral("点文件'%s'超过2M字节，加载失败！"),
                          QStringLiteral("Point file '%s' is more than 2M Bytes, load failed!"), path);
        return 0;
    case PointFileDamaged:
        LangMessageBoxStr(QStringLiteral("点文件'%s'已损坏，加载失败！"),
                          QStringLiteral("Point file '%s' is damaged, load failed!"), path);
        return 0;
    case PointFileReadOk:
        break;
    }

    // The view record is restored first, so the rotation-mode check further down sees the file's
    // mode.
    if (view)
        RestoreViewRecord(content, *view);
    CurvedObjectInfo* tracing = nullptr;
    // A file with no set leaves the list as it was, but an image view is still zoomed and
    // refreshed below.
    if (content.tracing) {
        // A tracing already in the list is refilled in place, so that whoever points to it keeps it.
        CurvedObjectInfo* reused = tracings.empty() ? nullptr : tracings.front();
        tracings.clear();
        if (reused) {
            MergeInto(*reused, *content.tracing);
            tracing = reused;
        } else {
            // The decoded tracing leaves `content` here, and the list then holds it by raw
            // pointer.
            tracing = content.tracing.release();
        }
        tracing->progressIndex = ProcessIndex;
        tracing->progressName = ProcessName;
        tracing->visible = true;
        tracing->SetFilePath(path);
        if (view) {
            view->AttachPointSet(tracing);
            view->SetLineToothColor(tracing->colors[SlotLines]);
            view->SetToothFillMode(content.toothTable);
            IPointFileEngine* engine = PointFileGetEngine();
            view->SetMethodMask(engine ? engine->GetMethodType(tracing->name) : kNoMethodType);
        }
        tracing->SetScale(tracing->scale);
        tracings.push_back(tracing);
        if (!view)
            LoadedTracing = tracing;
    }

    // For view kind 0, the zoom is applied first. Then the tracing is aligned to the FH plane when
    // rotation mode is 1, and its driven points are updated otherwise.
    if (view && view->GetViewKind() == 0) {
        view->ApplyZoomToPointSets();
        if (view->GetViewRecord().rotationMode == 1)
            view->AlignToFHPlane();
        else
            view->UpdateDrivenPoints(tracings);
        if (tracing && !tracing->name.isEmpty())
            view->SetFrameCaption(
                FormatText(QStringLiteral("%s-(%s)"), {Arg(view->GetFrameCaption()), Arg(tracing->name)}));
    }
    if (view)
        view->Redraw(false);
    return 1;
}
