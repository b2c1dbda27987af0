// The file under a compound document, read and written whole.
#include "core/report/excel/BlockFile.h"

#include "core/platform/FileHelpers.h"

#include <QFile>
#include <QSaveFile>

namespace YCompoundFiles {

// Only the object's state changes: the image stays empty from Close, so FileSize() and
// BlockCount() are 0 until the first Write.
void BlockFile::Create(const QString& fileName) {
    Close();
    m_fileName = fileName;
    m_mode = kReadWrite;
    m_open = true;
}

bool BlockFile::Open(const QString& fileName, int mode) {
    Close();
    // Close has already run, so any failure from here on leaves the object closed with an empty
    // image.
    if (!(mode & (kRead | kWrite)))
        return false;
    QFile file(fileName);
    QIODevice::OpenMode qtMode = QIODevice::ReadOnly;
    // Write-only opens in append mode so that opening does not empty the existing file; its bytes
    // are not loaded, so Image() stays empty.
    if (mode & kWrite)
        qtMode = (mode & kRead) ? QIODevice::ReadWrite : QIODevice::WriteOnly | QIODevice::Append;
    if (!file.open(qtMode))
        return false;
    if (mode & kRead) {
        // The size is checked before any memory is allocated for the image.
        if (file.size() < 0 || size_t(file.size()) > kMaxFileSize)
            return false;
        m_image.resize(size_t(file.size()));
        if (!m_image.empty() && file.read(reinterpret_cast<char*>(m_image.data()), qint64(m_image.size())) !=
                                    qint64(m_image.size())) {
            // A short read drops the partial image, and the object stays closed.
            m_image.clear();
            return false;
        }
    }
    m_fileName = fileName;
    m_mode = mode;
    m_open = true;
    return true;
}

void BlockFile::Close() {
    m_fileName.clear();
    m_mode = 0;
    m_open = false;
    m_image.clear();
    m_image.shrink_to_fit();
    // Closing also restores the default 512-byte block size.
    m_blockSize = 512;
}

bool BlockFile::Write(const YExcel::Bytes& image) {
    if (!CanWrite())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit; cancelWriting
    // discards the temporary file.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image.empty() && file.write(reinterpret_cast<const char*>(image.data()), qint64(image.size())) !=
                              qint64(image.size())) {
        file.cancelWriting();
        return false;
    }
    if (!CommitSaveFile(file))
        return false;
    // The image is kept only after the commit succeeds, so Image() always matches what was last
    // read or written.
    m_image = image;
    return true;
}

} // namespace YCompoundFiles
