// The digitizing view's image adjustment: the untouched source pixels and the display picture that
// brightness, contrast and inversion are written into.
#include "gui/view/PlovitanView.h"

#include "core/view/ImageAdjust.h"

void CPlovitanView::PrepareAdjustBitmaps(const QString& imagePath) {
    if (!m_pSourceBitmap) {
        QImage source = LoadAdjustSource(imagePath);
        // A file that does not load leaves nothing to adjust; the next command tries again.
        if (source.isNull())
            return;
        m_pSourceBitmap = std::make_unique<QImage>(std::move(source));
    }
    if (!m_pDisplayBitmap)
        m_pDisplayBitmap = std::make_unique<QImage>(m_pSourceBitmap->copy());
}

void CPlovitanView::AdjustBrightness(int offset) {
    if (m_pSourceBitmap && m_pDisplayBitmap)
        AdjustImage(*m_pSourceBitmap, *m_pDisplayBitmap, ImageAdjustRule::Brightness, offset);
}

void CPlovitanView::AdjustContrast(int percent) {
    if (m_pSourceBitmap && m_pDisplayBitmap)
        AdjustImage(*m_pSourceBitmap, *m_pDisplayBitmap, ImageAdjustRule::Contrast, percent);
}

void CPlovitanView::InvertImage() {
    if (m_pSourceBitmap && m_pDisplayBitmap)
        AdjustImage(*m_pSourceBitmap, *m_pDisplayBitmap, ImageAdjustRule::Invert, 0);
}
