// The digitizing view's image adjustment: the untouched source pixels, the adjustment recorded
// last, and the full-resolution adjusted picture made from them when it is needed. While a slider
// moves, the view shows each step through a table on its scaled picture only.
#include "gui/view/PlovitanView.h"

#include "core/app/PlovitanDoc.h"
#include "core/view/ImageAdjust.h"
#include "core/view/XrayImage.h"

void CPlovitanView::PrepareAdjustBitmaps(const QString& imagePath) {
    if (m_pSourceBitmap)
        return;
    // The document's picture was read from that file in the same way: share its pixels rather
    // than decode and hold them twice.
    QImage source = m_pDocImage && m_pDocument && m_pDocument->m_strImagePath == imagePath
                        ? *m_pDocImage
                        : LoadAdjustSource(imagePath);
    // A file that does not load leaves nothing to adjust; the next command tries again.
    if (source.isNull())
        return;
    m_pSourceBitmap = std::make_unique<QImage>(std::move(source));
}

void CPlovitanView::RecordAdjustment(const adjust_table& table) {
    if (m_adjustRecorded && m_adjustTable == table)
        return;
    m_adjustTable = table;
    m_adjustRecorded = true;
    m_displayCurrent = false;
    // Out of date from now on: its memory is not held through the drag.
    m_pDisplayBitmap.reset();
}

void CPlovitanView::AdjustBrightness(int offset) {
    if (m_pSourceBitmap)
        RecordAdjustment(AdjustTable(ImageAdjustRule::Brightness, offset));
}

void CPlovitanView::AdjustContrast(int percent) {
    if (m_pSourceBitmap)
        RecordAdjustment(AdjustTable(ImageAdjustRule::Contrast, percent));
}

void CPlovitanView::InvertImage() {
    if (!m_pSourceBitmap)
        return;
    RecordAdjustment(AdjustTable(ImageAdjustRule::Invert, 0));
    FinishAdjustment();
}

void CPlovitanView::FinishAdjustment() {
    if (!m_pSourceBitmap || !m_adjustRecorded || m_displayCurrent)
        return;
    const QImage& source = *m_pSourceBitmap;
    // The scaled pictures of the preview go first: the next paint scales the adjusted picture.
    m_xrayCache.Clear();
    m_pDisplayBitmap = std::make_unique<QImage>(NewPicture(source.size(), source.format()));
    if (m_pDisplayBitmap->isNull() || !ApplyAdjustTable(source, *m_pDisplayBitmap, m_adjustTable)) {
        m_pDisplayBitmap.reset();
        return;
    }
    m_displayCurrent = true;
    viewport()->update();
}

void CPlovitanView::SetAdjustMode(int mode) {
    m_adjustMode = mode;
    if (mode != 0)
        return;
    // Back to the document's picture: the adjusted copy is not kept; the next adjustment starts
    // from the source again.
    m_pDisplayBitmap.reset();
    m_adjustRecorded = false;
    m_displayCurrent = false;
}

QImage CPlovitanView::GetAdjustedImage() {
    if (m_adjustMode != 0 && m_adjustRecorded) {
        FinishAdjustment();
        if (m_displayCurrent && m_pDisplayBitmap)
            return *m_pDisplayBitmap;
    }
    return m_pDocImage ? *m_pDocImage : QImage();
}
