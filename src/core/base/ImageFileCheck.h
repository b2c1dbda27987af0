// Picture files as the image reader sees them: the reader's allocation limit (a profile setting,
// applied once at start-up) and why a file can't be opened, checked before it is imported.
#pragma once

#include <QSize>
#include <QString>

class QSettings;

// Qt's default of 128 MB refuses colour X-rays from about 33 Mpixel on (read as 32-bit pixels);
// 1024 MB opens 12000 x 10000 in colour with room to spare.
inline constexpr char kImageAllocationLimitKey[] = "Image/AllocationLimitMB";
inline constexpr int kDefaultImageAllocationLimitMB = 1024;

enum class CImageProblem { None, Missing, UnknownFormat, TooLarge, Damaged, Unreadable, UnsupportedKind };

struct image_file_check {
    CImageProblem problem = CImageProblem::None;
    QSize size; // pixels; invalid when the header could not be read
    // What opening the picture needs: its pixels and, for a JPEG, the coefficients its decoder may
    // keep beside them.
    qint64 bytesNeeded = 0;
    int limitMB = 0;     // the reader's limit at the check, 0 when there is none
    QString readerError; // the reader's own words, shown for a file it could not read at all
    QString kind;        // UnsupportedKind: what the picture is ("12-bit JPEG")
};

// The limit the profile asks for: a positive number of megabytes, else the default.
int ImageAllocationLimitMB(const QSettings& profile);
void ApplyImageAllocationLimit(const QSettings& profile);

// Header, size and limit: whether the file can be opened, decided without decoding the pixels.
image_file_check CheckImageHeader(const QString& path);
// The header check, then a full read: why an open failed. A picture that the read would need more
// than the limit for is TooLarge, never read.
image_file_check CheckImageFile(const QString& path);
// The header check, then every byte the picture's decoder needs: data that end early or fail
// their checksums are Damaged, even where the reader would fill the gap and open the picture. What
// the check holds stays within the reader's limit, counted by the header check before decoding:
// at most one decoded picture (JPEG, PNG: one row), and a progressive JPEG's coefficients.
image_file_check CheckImageWhole(const QString& path);

// One sentence on the problem; empty when there is none.
QString ImageProblemText(const image_file_check& check);
// "Open image file: %s failed!" with the reason after it.
QString ImageOpenFailedText(const QString& path);
// Empty when the header check passes; else "Import image file: %s failed!" with the reason.
QString ImageImportRefusedText(const QString& path);
