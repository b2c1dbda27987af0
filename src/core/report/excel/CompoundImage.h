// Turning a compound document's bytes into its directory tree and streams, and laying a tree out
// as bytes again.
#pragma once

#include "core/report/excel/CompoundFile.h"

namespace YCompoundFiles {

class CompoundImage {
public:
    // Reads every entry reachable from the root and every stream's bytes into `root`. False when
    // the image breaks a rule: bad header, a sector number past the file, a sector used twice, a
    // chain too short for its stream, or a directory link that is out of range or loops.
    static bool Parse(const YExcel::Bytes& image, CompoundFile::PropertyTree& root);

    // Lays the tree out as a version-3 file: header, allocation table (with extension sectors when
    // it needs more than 109 sectors), directory, mini table, mini stream, then each large stream
    // in one run of sectors. Each entry's number, links, start and size are updated to match.
    static YExcel::Bytes Build(CompoundFile::PropertyTree& root);
};

} // namespace YCompoundFiles
