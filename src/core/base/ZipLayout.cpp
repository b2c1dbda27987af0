// Our own reading of a zip archive's end record, central directory and local headers, so that an
// archive whose parts disagree (cut short, patched, or two archives run together) is refused
// before a single entry is unpacked.
#include "core/base/ZipLayout.h"

#include "core/platform/FileHelpers.h"

#include <QFile>

#include <algorithm>
#include <utility>

namespace {

constexpr qint64 kEndSize = 22;
constexpr qint64 kMaxComment = 0xFFFF;
constexpr qint64 kLocator64Size = 20;
constexpr qint64 kEnd64MinSize = 56;
constexpr qint64 kCentralSize = 46;
constexpr qint64 kLocalSize = 30;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr uint32_t kLocator64Signature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kDescriptorSignature = 0x08074b50;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kDescriptorFlag = 1u << 3;
constexpr uint16_t kEncryptedFlag = 1u << 0;
constexpr uint32_t kMax16 = 0xFFFF;
constexpr uint32_t kMax32 = 0xFFFFFFFF;

uint64_t Get(const QByteArray& bytes, qint64 at, int size) {
    uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The values an entry's 32-bit fields defer to its zip64 extra field, in the field's fixed order.
bool ApplyZip64Extra(const QByteArray& extra, uint64_t& uncompressed, uint64_t& compressed,
                     uint64_t* offset) {
    const bool wantUncompressed = uncompressed == kMax32;
    const bool wantCompressed = compressed == kMax32;
    const bool wantOffset = offset && *offset == kMax32;
    if (!wantUncompressed && !wantCompressed && !wantOffset)
        return true;
    for (qint64 at = 0; at + 4 <= extra.size();) {
        const auto id = static_cast<uint16_t>(Get(extra, at, 2));
        const qint64 size = static_cast<qint64>(Get(extra, at + 2, 2));
        at += 4;
        if (at + size > extra.size())
            return false;
        if (id == kZip64ExtraId) {
            qint64 field = at;
            for (auto [want, value] : {std::pair{wantUncompressed, &uncompressed},
                                       {wantCompressed, &compressed},
                                       {wantOffset, offset}}) {
                if (!want)
                    continue;
                if (field + 8 > at + size)
                    return false;
                *value = Get(extra, field, 8);
                field += 8;
            }
            return true;
        }
        at += size;
    }
    return false;
}

struct CEndRecord {
    uint64_t entries = 0;
    uint64_t directorySize = 0;
    uint64_t directoryOffset = 0;
    uint64_t directoryEnd = 0; // where the directory must stop: the (zip64) end record
};

// The end record must be the last signature of the file and close it exactly (its comment up to
// the last byte); a zip64 locator right before it leads to the zip64 end record, which must end
// where the locator starts.
bool ReadEnd(QFile& file, CEndRecord& end) {
    const qint64 size = file.size();
    if (size < kEndSize)
        return false;
    const qint64 tailSize = std::min(size, kEndSize + kMaxComment);
    QByteArray tail;
    if (!ReadFileAt(file, static_cast<uint64_t>(size - tailSize), tailSize, tail))
        return false;
    const qint64 at = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (at < 0 || at + kEndSize > tail.size() ||
        at + kEndSize + static_cast<qint64>(Get(tail, at + 20, 2)) != tail.size())
        return false;
    const uint64_t endPos = static_cast<uint64_t>(size - tailSize + at);
    // One disk only, every entry on it.
    if (Get(tail, at + 4, 2) != 0 || Get(tail, at + 6, 2) != 0 ||
        Get(tail, at + 8, 2) != Get(tail, at + 10, 2))
        return false;
    end.entries = Get(tail, at + 10, 2);
    end.directorySize = Get(tail, at + 12, 4);
    end.directoryOffset = Get(tail, at + 16, 4);
    end.directoryEnd = endPos;

    QByteArray locator;
    const bool hasLocator = endPos >= static_cast<uint64_t>(kLocator64Size) &&
                            ReadFileAt(file, endPos - kLocator64Size, kLocator64Size, locator) &&
                            Get(locator, 0, 4) == kLocator64Signature;
    if (!hasLocator)
        return end.entries != kMax16 && end.directorySize != kMax32 && end.directoryOffset != kMax32;
    if (Get(locator, 4, 4) != 0 || Get(locator, 16, 4) != 1)
        return false;
    const uint64_t end64Pos = Get(locator, 8, 8);
    QByteArray end64;
    if (!ReadFileAt(file, end64Pos, kEnd64MinSize, end64) || Get(end64, 0, 4) != kEnd64Signature ||
        end64Pos + 12 + Get(end64, 4, 8) != endPos - kLocator64Size)
        return false;
    if (Get(end64, 16, 4) != 0 || Get(end64, 20, 4) != 0 || Get(end64, 24, 8) != Get(end64, 32, 8))
        return false;
    end.entries = Get(end64, 32, 8);
    end.directorySize = Get(end64, 40, 8);
    end.directoryOffset = Get(end64, 48, 8);
    end.directoryEnd = end64Pos;
    return true;
}

// Compares the local header (and the data descriptor, if any) with the central entry; `dataEnd`
// receives the first byte after the entry's data and descriptor.
bool CheckLocal(QFile& file, const CZipLayoutEntry& entry, uint16_t flags, uint16_t method,
                uint64_t& dataEnd) {
    QByteArray head;
    if (!ReadFileAt(file, entry.localOffset, kLocalSize, head) || Get(head, 0, 4) != kLocalSignature)
        return false;
    const auto localFlags = static_cast<uint16_t>(Get(head, 6, 2));
    const qint64 nameSize = static_cast<qint64>(Get(head, 26, 2));
    const qint64 extraSize = static_cast<qint64>(Get(head, 28, 2));
    QByteArray nameAndExtra;
    if (Get(head, 8, 2) != method || (localFlags & kEncryptedFlag) != (flags & kEncryptedFlag) ||
        (localFlags & kDescriptorFlag) != (flags & kDescriptorFlag) ||
        !ReadFileAt(file, entry.localOffset + kLocalSize, nameSize + extraSize, nameAndExtra) ||
        nameAndExtra.left(nameSize) != entry.name)
        return false;
    const auto crc = static_cast<uint32_t>(Get(head, 14, 4));
    uint64_t compressed = Get(head, 18, 4);
    uint64_t uncompressed = Get(head, 22, 4);
    const bool local64 = compressed == kMax32 || uncompressed == kMax32;
    if (!ApplyZip64Extra(nameAndExtra.mid(nameSize), uncompressed, compressed, nullptr))
        return false;
    const bool sameAsCentral =
        crc == entry.crc && compressed == entry.compressedSize && uncompressed == entry.uncompressedSize;
    const uint64_t dataStart = entry.localOffset + kLocalSize + static_cast<uint64_t>(nameSize + extraSize);
    dataEnd = dataStart + entry.compressedSize;
    if (dataEnd < dataStart)
        return false;
    if (!(localFlags & kDescriptorFlag))
        return sameAsCentral;
    // Written while streaming: the header may hold zeros, the descriptor after the data holds the
    // values, with or without its signature, with 32- or (zip64) 64-bit sizes.
    if (!sameAsCentral && (crc != 0 || compressed != 0 || uncompressed != 0))
        return false;
    QByteArray descriptor;
    if (!ReadFileAt(file, dataEnd, std::min<qint64>(24, file.size() - static_cast<qint64>(dataEnd)), descriptor))
        return false;
    const qint64 skip = descriptor.size() >= 4 && Get(descriptor, 0, 4) == kDescriptorSignature ? 4 : 0;
    const int sizeBytes =
        local64 || entry.compressedSize >= kMax32 || entry.uncompressedSize >= kMax32 ? 8 : 4;
    const qint64 length = skip + 4 + 2 * sizeBytes;
    if (descriptor.size() < length || Get(descriptor, skip, 4) != entry.crc ||
        Get(descriptor, skip + 4, sizeBytes) != entry.compressedSize ||
        Get(descriptor, skip + 4 + sizeBytes, sizeBytes) != entry.uncompressedSize)
        return false;
    dataEnd += static_cast<uint64_t>(length);
    return true;
}

} // namespace

bool ReadZipLayout(const QString& archive, uint64_t maxEntries, std::vector<CZipLayoutEntry>& entries) {
    entries.clear();
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    CEndRecord end;
    if (!ReadEnd(file, end) || end.entries > maxEntries || end.directoryOffset > end.directoryEnd ||
        end.directoryOffset + end.directorySize != end.directoryEnd)
        return false;
    QByteArray directory;
    if (!ReadFileAt(file, end.directoryOffset, static_cast<qint64>(end.directorySize), directory))
        return false;

    struct Span {
        uint64_t begin, end;
    };
    std::vector<Span> spans;
    qint64 at = 0;
    while (at < directory.size()) {
        if (entries.size() >= end.entries || at + kCentralSize > directory.size() ||
            Get(directory, at, 4) != kCentralSignature)
            return false;
        const qint64 nameSize = static_cast<qint64>(Get(directory, at + 28, 2));
        const qint64 extraSize = static_cast<qint64>(Get(directory, at + 30, 2));
        const qint64 commentSize = static_cast<qint64>(Get(directory, at + 32, 2));
        const qint64 next = at + kCentralSize + nameSize + extraSize + commentSize;
        if (next > directory.size() ||
            (Get(directory, at + 34, 2) != 0 && Get(directory, at + 34, 2) != kMax16))
            return false;
        CZipLayoutEntry entry;
        entry.name = directory.mid(at + kCentralSize, nameSize);
        entry.crc = static_cast<uint32_t>(Get(directory, at + 16, 4));
        entry.compressedSize = Get(directory, at + 20, 4);
        entry.uncompressedSize = Get(directory, at + 24, 4);
        entry.localOffset = Get(directory, at + 42, 4);
        if (!ApplyZip64Extra(directory.mid(at + kCentralSize + nameSize, extraSize), entry.uncompressedSize,
                             entry.compressedSize, &entry.localOffset))
            return false;
        uint64_t dataEnd = 0;
        if (entry.localOffset >= end.directoryOffset ||
            !CheckLocal(file, entry, static_cast<uint16_t>(Get(directory, at + 8, 2)),
                        static_cast<uint16_t>(Get(directory, at + 10, 2)), dataEnd) ||
            dataEnd > end.directoryOffset)
            return false;
        spans.push_back({entry.localOffset, dataEnd});
        entries.push_back(std::move(entry));
        at = next;
    }
    if (entries.size() != end.entries)
        return false;
    // Entries sharing bytes are no archive any tool writes; they also hide data from the size checks.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].begin < spans[i - 1].end)
            return false;
    return true;
}
