// The digitizing view's image adjustment: the untouched source pixels and the adjustment recorded
// last. Every frame shows it through a table on the scaled piece in view, during a drag and after
// it alike; the full-resolution adjusted picture is made only for what is saved, and not kept.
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
    viewport()->update();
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
    if (m_pSourceBitmap)
        RecordAdjustment(AdjustTable(ImageAdjustRule::Invert, 0));
}

void CPlovitanView::SetAdjustMode(int mode) {
    m_adjustMode = mode;
    if (mode != 0)
        return;
    // Back to the document's picture; the next adjustment starts from the source again.
    m_adjustRecorded = false;
}

QImage CPlovitanView::GetAdjustedImage() const {
    if (m_adjustMode != 0 && m_adjustRecorded && m_pSourceBitmap) {
        const QImage& source = *m_pSourceBitmap;
        QImage adjusted = NewPicture(source.size(), source.format());
        if (!adjusted.isNull() && ApplyAdjustTable(source, adjusted, m_adjustTable))
            return adjusted;
    }
    return m_pDocImage ? *m_pDocImage : QImage();
}
