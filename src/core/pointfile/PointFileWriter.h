// Writing a tracing and its view state as a point file (version 4): the whole content is
// assembled in memory, then written through a temporary file that replaces the old file only once
// every byte is on disk.
#pragma once

#include "core/pointfile/PointFileFormat.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <list>

class AnchorPoint;
class CToothObj;
class CurvedObjectInfo;

enum PointFileWriteStatus : int {
    PointFileWritten = 0,
    PointFileTooManySets, // more than one tracing in the list
    PointFileTooLarge,    // content above 2,097,152 bytes
    PointFileWriteFailed, // the file could not be created, written or put in place
};

// Bytes of the file the tracings make, without assembling it.
uint64_t PointFileContentSize(const std::list<CurvedObjectInfo*>& tracings);

// The whole file in `out`: header, the view record, and the tracing (if any) with `zoom` as its
// scale; the tracing's positions are written as they are. Null entries of the list are skipped.
// On TooManySets or TooLarge `out` is left empty.
PointFileWriteStatus EncodePointFile(const std::list<CurvedObjectInfo*>& tracings,
                                     const PointFileViewRecord& view, double zoom, QByteArray& out);

// Writes the file at `path` and returns PointFileWritten, or shows the failure's message and
// returns its status; on any failure the file at `path` is left as it was.
PointFileWriteStatus SavePointFile(const std::list<CurvedObjectInfo*>& tracings, const QString& path,
                                   const PointFileViewRecord& view, double zoom);

// One 120-byte point record and one 1224-byte tooth record into zeroed bytes.
void WritePointRecord(const AnchorPoint& point, uint8_t* out);
void WriteToothRecord(const CToothObj& tooth, uint8_t* out);
