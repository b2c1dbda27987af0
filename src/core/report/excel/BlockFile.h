// The file under a compound document. The whole file is held in memory while open (files of this
// kind are small) and every change is written back whole through a save file, so a failed write
// never leaves a half-written file in place of a good one.
#pragma once

#include "core/report/excel/ExcelBytes.h"

#include <QString>

#include <cstddef>

namespace YCompoundFiles {

class BlockFile {
public:
    enum OpenMode { kRead = 1, kWrite = 2, kReadWrite = 3 };
    // Larger files are refused: no workbook this program meets comes near it.
    static constexpr size_t kMaxFileSize = size_t(256) << 20;

    // Starts a new file at the path, open read-write; nothing reaches the disk before Write.
    void Create(const QString& fileName);
    // Opens an existing file; a mode with the read bit loads its bytes. False when the file cannot
    // be opened in that mode or is too large.
    bool Open(const QString& fileName, int mode);
    void Close();
    bool IsOpen() const { return m_open; }
    bool CanWrite() const { return m_open && (m_mode & kWrite); }

    // Replaces the file's content by `image`; only in a write mode.
    bool Write(const YExcel::Bytes& image);

    const YExcel::Bytes& Image() const { return m_image; }
    const QString& FileName() const { return m_fileName; }
    size_t BlockSize() const { return m_blockSize; }
    void SetBlockSize(size_t size) { m_blockSize = size; }
    size_t BlockCount() const { return (m_image.size() + m_blockSize - 1) / m_blockSize; }
    size_t FileSize() const { return m_image.size(); }

private:
    QString m_fileName;
    int m_mode = 0;
    bool m_open = false;
    YExcel::Bytes m_image;
    size_t m_blockSize = 512;
};

} // namespace YCompoundFiles
