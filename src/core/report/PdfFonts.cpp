// Where the report's font files live and which face draws which character.
#include "core/report/PdfFonts.h"

#include "core/platform/FileHelpers.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace {

// Debian's places of the faces (fonts-dejavu-core, fonts-wqy-zenhei).
const char* const kTitleLatinFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kTableLatinFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* const kChineseFile = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
constexpr int kChineseFace = 0; // "WenQuanYi Zen Hei"

// The tables the font library reads to measure and embed a face.
constexpr std::array<const char*, 8> kNeededTables = {"cmap", "glyf", "head", "hhea",
                                                      "hmtx", "loca", "maxp", "name"};
// Caps the table count taken from the header, so the directory read is at most 256 × 16 = 4096
// bytes.
constexpr int kMostTables = 256;

// Joins `count` bytes starting at `at` into an unsigned big-endian number, the byte order font
// headers use; for example, 00 01 00 00 gives 65536. Callers pass ranges inside the bytes they
// read.
quint32 BigEndian(const QByteArray& bytes, qsizetype at, int count) {
    quint32 v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | static_cast<quint8>(bytes[at + i]);
    return v;
}

// Control characters and 0x80–0x9F are not Latin here, so they go to the Chinese face.
bool IsLatin(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0xFF);
}

} // namespace

pdf_font_files SystemPdfFontFiles() {
    pdf_font_files files;
    files.titleLatin = QString::fromLatin1(kTitleLatinFile);
    files.tableLatin = QString::fromLatin1(kTableLatinFile);
    files.chinese = QString::fromLatin1(kChineseFile);
    files.chineseFace = kChineseFace;
    return files;
}

// The files are checked in this order, so the message names only the first bad one.
QString UnusablePdfFontFile(const pdf_font_files& files) {
    if (!IsTrueTypeFontFile(files.titleLatin))
        return files.titleLatin;
    if (!IsTrueTypeFontFile(files.tableLatin))
        return files.tableLatin;
    if (!IsTrueTypeFontFile(files.chinese, files.chineseFace))
        return files.chinese;
    return QString();
}

bool IsTrueTypeFontFile(const QString& path, int face) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes;
    if (!ReadFileAt(file, 0, 12, bytes))
        return false;
    qint64 start = 0;
    // In a collection, the face count sits at byte 8 and each face's offset at 12 + 4 × face. The
    // face's own 12-byte header is then read at that offset and checked like a single font.
    if (bytes.startsWith("ttcf")) {
        const quint32 faces = BigEndian(bytes, 8, 4);
        if (face < 0 || quint32(face) >= faces || !ReadFileAt(file, 12 + 4 * qint64(face), 4, bytes))
            return false;
        start = BigEndian(bytes, 0, 4);
        if (!ReadFileAt(file, start, 12, bytes))
            return false;
    } else if (face > 0) {
        return false;
    }
    const quint32 version = BigEndian(bytes, 0, 4);
    if (version != 0x00010000 && !bytes.startsWith("true"))
        return false;
    // The table count is bytes 4–5. Each 16-byte directory record holds the tag, a checksum, the
    // offset and the length.
    const int tables = int(BigEndian(bytes, 4, 2));
    if (tables < 1 || tables > kMostTables || !ReadFileAt(file, start + 12, 16 * qint64(tables), bytes))
        return false;
    int found = 0;
    for (int i = 0; i < tables; ++i) {
        const QByteArray tag = bytes.mid(16 * i, 4);
        const qint64 offset = BigEndian(bytes, 16 * i + 8, 4);
        const qint64 length = BigEndian(bytes, 16 * i + 12, 4);
        // Every listed table must end within the file, needed or not.
        if (offset + length > file.size())
            return false;
        if (std::any_of(kNeededTables.begin(), kNeededTables.end(), [&](const char* t) { return tag == t; }))
            ++found;
    }
    return found == int(kNeededTables.size());
}

std::vector<pdf_text_run> SplitPdfTextRuns(const QString& text) {
    std::vector<pdf_text_run> runs;
    // Each change between Latin and other characters starts a run; "Ab中c" gives the runs "Ab", "中"
    // and "c". Empty text gives no runs.
    for (QChar c : text) {
        const bool latin = IsLatin(c);
        if (runs.empty() || runs.back().latin != latin)
            runs.push_back({latin, QString()});
        runs.back().text += c;
    }
    return runs;
}
