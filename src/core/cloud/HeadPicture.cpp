// The head picture: loading, placing, the capture's crop frame and the saved crop.
#include "core/cloud/HeadPicture.h"

#include "core/base/AppPaths.h"
#include "core/base/Lang.h"
#include "core/base/LangText.h"
#include "core/base/ResourceImage.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Format.h"
#include "core/platform/Messages.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cstdlib>

namespace {

// The first argument is the target path, the second the status code returned by SaveHeadCrop.
constexpr CLangText kSaveFailed{"保存头像到'%s'文件失败！\nGDI+错误：%u",
                                "Failed to save head image in '%s' file!\nGDI+ Error: %u"};

// The failure codes of SaveHeadCrop; success is 0.
enum : unsigned { kCropLoadFailed = 1, kCropOpenFailed = 2, kCropEncodeFailed = 3, kCropCommitFailed = 4 };

// One direction of the frame: its start and length in client pixels, the crop's in picture pixels.
struct CSpan {
    int frameStart, frameLength, cropStart, cropLength;
};

// A frame whose scaled side exceeds the shown length covers all of it and crops the whole picture.
// Otherwise the frame centres on the mouse, pinned at the start or end when the mouse lies within
// half a side of an edge. Example: shown 10..210, side 100, scale 0.5, mouse 40: half is 25, so
// frameStart is 15, frameLength 50, cropStart (15 - 10) / 0.5 = 10 and cropLength 100.
CSpan PlaceSpan(int shownStart, int shownLength, int mouse, int side, double scale, int pictureLength) {
    const double scaled = side * scale;
    if (scaled > shownLength)
        return {shownStart, shownLength, 0, pictureLength};
    // side / 2 is integer division, so an odd side loses half a picture pixel before scaling.
    const double half = (side / 2) * scale;
    const int shownEnd = shownStart + shownLength;
    CSpan span{0, static_cast<int>(side * scale), 0, side};
    if (shownStart + half > mouse) {
        span.frameStart = shownStart;
    } else if (mouse > shownEnd - half) {
        span.frameStart = static_cast<int>(shownEnd - scaled);
        // Pinned at the end, the crop ends exactly at the picture's last pixel.
        span.cropStart = pictureLength - side;
    } else {
        span.frameStart = static_cast<int>(mouse - half);
        span.cropStart = static_cast<int>((span.frameStart - shownStart) / scale);
    }
    // Truncation never takes the crop past the picture's edge.
    span.cropStart = std::clamp(span.cropStart, 0, std::max(0, pictureLength - span.cropLength));
    return span;
}

} // namespace

QImage LoadHeadPicture() {
    QImage picture;
    const QString path = GetUserHeadImagePath();
    // A missing, unreadable or empty user picture falls back to the default head picture among the
    // resources.
    if (QFileInfo(path).isFile() && picture.load(path) && !picture.isNull())
        return picture;
    picture = QImage();
    LoadResourceImage(kDefaultHeadPictureId, QStringLiteral("PNG"), picture);
    return picture;
}

// Only scales down, by the smaller factor so the aspect ratio holds. Example: 800x600 in a 400x400
// frame gives sx 0.5, sy 0.667, so a 400x300 rectangle at the frame's top-left.
QRect HeadPictureRect(const QSize& picture, const QRect& frame) {
    if (picture.isEmpty())
        return QRect();
    double scale = 1.0;
    const double sx = double(frame.width()) / picture.width();
    const double sy = double(frame.height()) / picture.height();
    if (sx < 1.0 || sy < 1.0)
        scale = std::min(sx, sy);
    return QRect(frame.topLeft(), QSize(static_cast<int>(picture.width() * scale),
                                        static_cast<int>(picture.height() * scale)));
}

// Scales as HeadPictureRect but centres the picture in the area. Clearing m_bFrame means
// PlaceFrame must run again before a frame is shown; an empty picture leaves m_scale as it was.
void CHeadCropFrame::Layout(const QSize& area, const QSize& picture) {
    m_picture = picture;
    m_bFrame = false;
    if (picture.isEmpty()) {
        m_shown = QRect();
        return;
    }
    m_scale = 1.0;
    const double sx = double(area.width()) / picture.width();
    const double sy = double(area.height()) / picture.height();
    if (sx < 1.0 || sy < 1.0)
        m_scale = std::min(sx, sy);
    const int w = static_cast<int>(picture.width() * m_scale);
    const int h = static_cast<int>(picture.height() * m_scale);
    m_shown = QRect(std::abs((area.width() - w) / 2), std::abs((area.height() - h) / 2), w, h);
}

bool CHeadCropFrame::PlaceFrame(const QPoint& mouse) {
    m_bFrame = false;
    // A mouse outside the shown picture leaves no frame until the next placement inside it.
    if (m_shown.isEmpty() || !m_shown.contains(mouse))
        return false;
    const CSpan x = PlaceSpan(m_shown.left(), m_shown.width(), mouse.x(), m_side, m_scale, m_picture.width());
    const CSpan y =
        PlaceSpan(m_shown.top(), m_shown.height(), mouse.y(), m_side, m_scale, m_picture.height());
    m_frame = QRect(x.frameStart, y.frameStart, x.frameLength, y.frameLength);
    m_crop = QRect(x.cropStart, y.cropStart, x.cropLength, y.cropLength);
    m_bFrame = true;
    return true;
}

// A negative delta shrinks the side by kWheelStep but never below kInitialSide; a positive one
// grows it only while the scaled side still fits the shown picture. The frame itself moves only at
// the next PlaceFrame.
void CHeadCropFrame::Wheel(int delta) {
    if (delta < 0) {
        if (m_side - kWheelStep >= kInitialSide)
            m_side -= kWheelStep;
        return;
    }
    const double next = (m_side + kWheelStep) * m_scale;
    if (next <= m_shown.width() && next <= m_shown.height())
        m_side += kWheelStep;
}

unsigned SaveHeadCrop(const QString& source, const QRect& crop, const QString& target) {
    QImage picture;
    if (!picture.load(source) || picture.isNull())
        return kCropLoadFailed;
    // A crop lying wholly outside the picture returns the load failure code, so the caller shows
    // no message for it.
    const QRect inside = crop.intersected(picture.rect());
    if (inside.isEmpty())
        return kCropLoadFailed;
    const QImage cut = picture.copy(inside).convertToFormat(QImage::Format_ARGB32);
    // A stale picture must never be taken for this one.
    DeleteFileChecked(target);
    // QSaveFile writes beside the target and only commit puts the file in place; cancelWriting
    // discards a half-written picture.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return kCropOpenFailed;
    QImageWriter writer(&file, "bmp");
    if (!writer.write(cut) || !file.flush()) {
        file.cancelWriting();
        return kCropEncodeFailed;
    }
    return file.commit() ? 0u : unsigned(kCropCommitFailed);
}

// True only when the crop was written to the temporary head path; any other failure than an
// unreadable source is shown to the user.
bool SaveCapturedHeadPicture(const QString& source, const QRect& crop) {
    const QString target = GetTempHeadImagePath();
    const unsigned status = SaveHeadCrop(source, crop, target);
    if (status == 0)
        return true;
    // A file that is no picture leaves nothing to save and says nothing.
    if (status != kCropLoadFailed)
        ShowMessage(FormatText(LangStr(kSaveFailed), {Arg(target), Arg(int(status))}));
    return false;
}

void StoreCapturedHeadPicture() {
    const QString captured = GetTempHeadImagePath();
    // Nothing happens without both a captured picture and the current user's folder, so an earlier
    // head picture stays untouched then.
    if (!QFileInfo(captured).isFile() || !QFileInfo(GetCurrentUserFolder()).isDir())
        return;
    const QString head = GetUserHeadImagePath();
    // The old head picture is deleted before the copy, and the captured file after it.
    DeleteFileChecked(head);
    CopyFileChecked(captured, head);
    DeleteFileChecked(captured);
}
