// Compound document files (written as version 3 with 512-byte sectors and 64-byte mini sectors;
// version 4 files are read too): make storages and streams by path, write and read a stream whole. The whole
// directory and every stream are held in memory; after each change the file is laid out anew (always dense,
// no free sectors) and written back whole. Reading checks every sector number, chain and directory link, so a
// damaged file is refused instead of read past its end or in circles.
#pragma once

#include "core/report/excel/BlockFile.h"
#include "core/report/excel/ExcelBytes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace YCompoundFiles {

class CompoundFile {
public:
    enum Result {
        SUCCESS = 1,
        NAME_EMPTY = -1,          // the path's last part is empty
        DIRECTORY_NOT_FOUND = -2, // a directory on the path is missing
        WRITE_FAILED = -3,        // not open for writing, or the file could not be written
        STREAM_NOT_FOUND = -4,
        NAME_TOO_LONG = -5,
        DUPLICATE_NAME = -6,
    };
    enum EntryType : uint8_t { kEmptyEntry = 0, kStorage = 1, kStream = 2, kRoot = 5 };

    static constexpr uint32_t kFreeSector = 0xFFFFFFFF;
    static constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
    static constexpr uint32_t kTableSector = 0xFFFFFFFD;
    static constexpr uint32_t kExtensionSector = 0xFFFFFFFC;
    static constexpr uint32_t kNoEntry = 0xFFFFFFFF;
    static constexpr int kMaxNameLength = 31;
    static constexpr uint64_t kMiniStreamCutoff = 4096;

    // One directory entry.
    struct Property {
        QString m_name;
        uint8_t m_type = kStorage;
        uint8_t m_colour = 1;
        uint32_t m_leftSibling = kNoEntry;
        uint32_t m_rightSibling = kNoEntry;
        uint32_t m_child = kNoEntry;
        std::array<uint8_t, 16> m_classId{};
        uint32_t m_stateBits = 0;
        std::array<uint8_t, 8> m_creationTime{};
        std::array<uint8_t, 8> m_modificationTime{};
        uint32_t m_startSector = kEndOfChain;
        uint64_t m_size = 0;
    };

    // A node of the directory tree; a stream node also holds the stream's bytes.
    struct PropertyTree {
        PropertyTree* m_parent = nullptr;
        Property m_entry;
        uint32_t m_index = 0; // entry number in the file as last read or written
        YExcel::Bytes m_data;
        std::vector<std::unique_ptr<PropertyTree>> m_children;
    };

    CompoundFile();
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    // Makes a new, empty compound file (replacing any file at the path); check IsOpen().
    bool CreateStorage(const QString& fileName);
    // Makes a new compound file holding one stream of these bytes at the root, written to the disk
    // once, whole; check IsOpen().
    bool CreateStorage(const QString& fileName, const QString& streamName, const YExcel::Bytes& data);
    // Opens an existing file (mode: 1 read, 3 read-write; a mode without read fails). False when
    // the file cannot be opened or is not a sound compound file.
    bool OpenStorage(const QString& fileName, int mode = BlockFile::kReadWrite);
    void CloseStorage();
    bool IsOpen() const { return m_file.IsOpen(); }

    // Paths use "\" between parts; a leading "\" starts at the root, "." and ".." work as usual.
    // The 8-bit forms widen each byte to one character.
    int MakeStream(const QString& path);
    int MakeStream(const char* path) { return MakeStream(QString::fromLatin1(path)); }
    int MakeDirectory(const QString& path);
    int MakeDirectory(const char* path) { return MakeDirectory(QString::fromLatin1(path)); }
    int ChangeDirectory(const QString& path);
    int ChangeDirectory(const char* path) { return ChangeDirectory(QString::fromLatin1(path)); }
    int WriteStream(const QString& path, const char* data, size_t size);
    int WriteStream(const char* path, const char* data, size_t size) {
        return WriteStream(QString::fromLatin1(path), data, size);
    }
    int ReadStream(const QString& path, YExcel::Bytes& data) const;
    int ReadStream(const char* path, YExcel::Bytes& data) const {
        return ReadStream(QString::fromLatin1(path), data);
    }
    // "\" alone names the root entry, whose size is that of the mini stream.
    int StreamSize(const QString& path, size_t& size) const;
    int StreamSize(const char* path, size_t& size) const {
        return StreamSize(QString::fromLatin1(path), size);
    }

    // The tree as last read or written (for inspection).
    const PropertyTree* Root() const { return m_root.get(); }

    // Entry names compare as the file format orders them: shorter first, then by upper case.
    static int CompareNames(const QString& a, const QString& b);

private:
    const PropertyTree* FindEntry(const QString& path) const;
    PropertyTree* WalkTo(PropertyTree* from, const QString& directoryPath, bool make,
                         std::vector<PropertyTree*>& made, int& result);
    int MakeEntry(const QString& path, EntryType type);
    void RemoveNodes(const std::vector<PropertyTree*>& nodes);
    bool WriteBack();

    BlockFile m_file;
    std::unique_ptr<PropertyTree> m_root;
    PropertyTree* m_current = nullptr;
};

} // namespace YCompoundFiles
