// Scaling and keeping the X-ray for painting.
#include "core/view/XrayImageCache.h"

#include "core/view/ImageScale.h"
#include "core/view/ViewGeometry.h"
#include "core/view/XrayImage.h"

namespace {

qint64 Area(QSize size) {
    return qint64(std::max(0, size.width())) * std::max(0, size.height());
}

QSize Margin(QSize display) {
    return QSize(std::max(0, display.width()) / 8, std::max(0, display.height()) / 8);
}

// The most a kept piece may hold: a window with its margins.
qint64 KeptArea(QSize display) {
    const QSize margin = Margin(display);
    return Area(QSize(display.width() + 2 * margin.width(), display.height() + 2 * margin.height()));
}

// A picture the table is written into: `reuse` when it is ours alone and fits, else a new one.
QImage TableTarget(QImage& reuse, const QImage& base) {
    if (reuse.size() == base.size() && reuse.format() == base.format() && reuse.isDetached() &&
        reuse.constBits() != base.constBits())
        return std::move(reuse);
    reuse = QImage();
    return NewPicture(base.size(), base.format());
}

// A grey piece shown through a table without a copy: its own bytes read as the indices of a
// palette of the table's greys, which the painter looks up as it draws. Null when the pixels could
// not be shared.
QImage GreyThroughTable(const QImage& grey, const adjust_table& table) {
    QImage indexed(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine(),
                   QImage::Format_Indexed8);
    QList<QRgb> palette(256);
    for (int v = 0; v < 256; ++v)
        palette[v] = qRgb(table[v], table[v], table[v]);
    indexed.setColorTable(palette);
    return indexed.constBits() == grey.constBits() ? indexed : QImage();
}

} // namespace

QRect CXrayImageCache::PartFor(QSize full, const QRect& visible, QSize display) const {
    const QRect whole(QPoint(0, 0), full);
    if (Area(full) <= KeptArea(display))
        return whole;
    const QRect seen = visible & whole;
    if (seen.isEmpty())
        return QRect();
    if (full == m_baseFull && m_part.contains(seen))
        return m_part;
    const QSize margin = Margin(display);
    return seen.adjusted(-margin.width(), -margin.height(), margin.width(), margin.height()) & whole;
}

QImage CXrayImageCache::Scale(const QImage& picture, QSize full, const QRect& part, QImage recycled) {
    ++m_builds;
    return ScaleImagePart(picture, full, part, std::move(recycled));
}

const QImage& CXrayImageCache::Base(const QImage& source, QSize full, const QRect& part) {
    if (m_base.isNull() || source.cacheKey() != m_baseKey || full != m_baseFull || part != m_part) {
        // What is shown was made from the old picture: it goes first. The old picture is written
        // over when it fits (a scroll), else it goes too, so that two never live side by side.
        m_display = QImage();
        m_base = Scale(source, full, part, std::move(m_base));
        m_baseKey = source.cacheKey();
        m_baseFull = full;
        m_part = part;
        m_shown = shown::Nothing;
    }
    return m_base;
}

xray_piece CXrayImageCache::Get(const QImage& source, double zoom, const QRect& visible, QSize display,
                                const xray_adjustment& adjust) {
    if (source.isNull()) {
        Clear();
        return {};
    }
    const QSize full = ZoomedImageSize(source.size(), zoom);
    const QRect part = full.isEmpty() ? QRect() : PartFor(full, visible, display);
    if (part.isEmpty())
        return {};

    if (Area(part.size()) > 2 * KeptArea(display)) {
        // Made for this call only: keeping it would hold a picture of the export's size.
        QImage image = Scale(source, full, part);
        if (adjust.live)
            ApplyAdjustTable(image, image, *adjust.live);
        return {image, part.topLeft()};
    }

    const QImage& base = Base(source, full, part);
    if (adjust.live) {
        if (m_shown != shown::Table || *adjust.live != m_table) {
            QImage shown;
            if (base.format() == QImage::Format_Grayscale8)
                shown = GreyThroughTable(base, *adjust.live);
            if (shown.isNull()) {
                // The last step's picture is written over when it fits.
                shown = TableTarget(m_display, base);
                m_display = QImage();
                ApplyAdjustTable(base, shown, *adjust.live);
            }
            m_display = std::move(shown);
            m_table = *adjust.live;
            m_shown = shown::Table;
        }
    } else if (m_shown != shown::Base) {
        m_display = base;
        m_shown = shown::Base;
    }
    return {m_display, m_part.topLeft()};
}

const QImage& CXrayImageCache::Get(const QImage& source, double zoom) {
    static const QImage none;
    const QSize full = ZoomedImageSize(source.size(), zoom);
    return Get(source, zoom, QRect(QPoint(0, 0), full), full).image.isNull() ? none : m_display;
}

qint64 CXrayImageCache::HeldBytes() const {
    qint64 bytes = m_base.sizeInBytes();
    if (m_display.constBits() != m_base.constBits())
        bytes += m_display.sizeInBytes();
    return bytes;
}

void CXrayImageCache::Clear() {
    m_base = QImage();
    m_display = QImage();
    m_part = QRect();
    m_baseKey = 0;
    m_baseFull = QSize();
    m_shown = shown::Nothing;
}
