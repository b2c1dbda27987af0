// The byte layout of a zip archive, read by our own hand before the zip library unpacks it: the
// library finds its directory by searching backwards from the end, so a backup cut short can still
// show a directory (that of a package stored inside it) and unpack the wrong entries.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// One entry as the central directory gives it, already checked against its local header.
struct CZipLayoutEntry {
    QByteArray name; // raw bytes
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localOffset = 0;
};

// Reads the central directory of `archive` and checks it against the file: the end record closes
// the file, the directory fills the space right before it with exactly the count of entries it
// declares, and each entry's local header stands inside the file before the directory, with the
// same name, method and (unless a data descriptor follows the data, then there) the same CRC and
// sizes, its data overlapping no other entry. False for any disagreement, a truncated file among
// them, or a read error; at most `maxEntries` are read.
bool ReadZipLayout(const QString& archive, uint64_t maxEntries, std::vector<CZipLayoutEntry>& entries);
