// Reading point files of versions 1 to 4: the decoding of the bytes into a fresh tracing, and what
// the reader needs of the analysis engine and of a digitizing view. The reading of a file into a
// progress's tracing list is CPatientProcess::LoadPointFile.
#pragma once

#include "core/engine/IPointFileEngine.h"
#include "core/platform/ColorRef.h"
#include "core/pointfile/PointFileFormat.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

class CurvedObjectInfo;

// The engine the reader uses (the main window registers its engine); null (the default) when none is
// registered: curve point names then stay as read and the method type is 0x7FFFFF. The caller keeps ownership
// and unregisters it (null) before destroying it.
void PointFileSetEngine(IPointFileEngine* engine);
IPointFileEngine* PointFileGetEngine();

// A digitizing view's side of a read: the state the reader restores in it and the steps it asks
// of it. The view implements this; the reader never looks at the view otherwise.
class IPointFileView {
public:
    virtual ~IPointFileView() = default;
    // 0 image view, 1 superimposition view without image, 2 merge view.
    virtual int GetViewKind() const = 0;
    // Rotation mode, accumulated rotation, save time and the digitizing record's MeasureMode.
    virtual PointFileViewRecord GetViewRecord() const = 0;
    virtual void SetViewRecord(const PointFileViewRecord& record) = 0;
    // Makes the tracing the current tracing of the digitizing record.
    virtual void AttachPointSet(CurvedObjectInfo* tracing) = 0;
    virtual void SetLineToothColor(CColorRef colour) = 0;
    // The tooth picture table of the file's first tooth; -1 for a file without teeth.
    virtual void SetToothFillMode(int mode) = 0;
    virtual void SetMethodMask(int methodType) = 0;
    // Brings the view's tracings to its zoom.
    virtual void ApplyZoomToPointSets() = 0;
    virtual void AlignToFHPlane() = 0;
    virtual void UpdateDrivenPoints(std::list<CurvedObjectInfo*>& tracings) = 0;
    virtual QString GetFrameCaption() const = 0;
    virtual void SetFrameCaption(const QString& caption) = 0;
    virtual void Redraw(bool eraseBackground) = 0;
    // Closes the view's frame window as its close button does.
    virtual void CloseFrame() = 0;
};

enum PointFileReadStatus : int {
    PointFileReadOk = 0,
    PointFileBadMagic,
    PointFileBadVersion, // version 0
    PointFileManySets,   // more than one point set
    PointFileDamaged,    // a record, count or offset runs past the bytes, or a value is not a number
    PointFileOverLimit,  // more than 2,097,152 bytes
};

// What a point file holds, decoded.
struct point_file_content {
    PointFileHeader header;
    int version = 0;                           // as read, versions above 4 as 4
    bool hasViewRecord = false;                // version 2 on
    PointFileViewRecord view;                  // the stored record, its angle as stored
    std::unique_ptr<CurvedObjectInfo> tracing; // null when the file holds no point set
    int toothTable = -1;                       // picture table of the first tooth; -1 without teeth
    QString error;                             // what was wrong, for a damaged file
};

// Decodes the bytes of a point file. The tracing gets the set record's settings, the contours
// with their points (every value as stored), paths and teeth (pictures loaded), its name from the
// ANSI field through the method-name translation and the stored MeasureMode (0 for version 1). Every count is
// checked against the bytes that remain before anything is read or reserved; on any status but ReadOk (and
// ManySets, which still has the header and view record) nothing else in `out` is meaningful.
PointFileReadStatus DecodePointFile(const uint8_t* data, size_t size, point_file_content& out);

// Whether the file at `path` reads as a point file: within the size limit and decoded whole. No
// message is shown.
bool IsReadablePointFile(const QString& path);
