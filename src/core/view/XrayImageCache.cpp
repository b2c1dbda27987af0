// Scaling and keeping the X-ray for painting.
#include "core/view/XrayImageCache.h"

#include "core/view/ViewGeometry.h"

namespace {

// Formats the raster painter copies straight onto the view's buffer.
bool PaintsDirectly(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

const QImage& CXrayImageCache::Get(const QImage& source, double zoom) {
    if (source.isNull()) {
        Clear();
        return m_scaled;
    }
    if (source.cacheKey() == m_sourceKey && source.size() == m_sourceSize && zoom == m_zoom)
        return m_scaled;
    m_sourceKey = source.cacheKey();
    m_sourceSize = source.size();
    m_zoom = zoom;
    ++m_builds;
    const QSize size = ZoomedImageSize(source.size(), zoom);
    if (size.isEmpty()) {
        m_scaled = QImage();
        return m_scaled;
    }
    QImage scaled =
        size == source.size() ? source : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!PaintsDirectly(scaled.format()))
        scaled = scaled.convertToFormat(scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                 : QImage::Format_RGB32);
    m_scaled = std::move(scaled);
    return m_scaled;
}

void CXrayImageCache::Clear() {
    m_scaled = QImage();
    m_sourceKey = 0;
    m_sourceSize = QSize();
    m_zoom = 0;
}
