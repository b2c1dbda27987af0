// The X-ray as the view draws it: scaled once to the view's zoom and kept until the zoom or the
// picture changes, so that a paint only copies pixels and never rescales a large image.
#pragma once

#include <QImage>

class CXrayImageCache {
public:
    // The picture scaled to (trunc(width x zoom), trunc(height x zoom)) in a format that paints
    // without conversion; a null image for a null source or an empty size.
    const QImage& Get(const QImage& source, double zoom);
    void Clear();
    // How many times the picture was (re)made; for checking that paints reuse it.
    int Builds() const { return m_builds; }

private:
    QImage m_scaled;
    qint64 m_sourceKey = 0;
    QSize m_sourceSize;
    double m_zoom = 0;
    int m_builds = 0;
};
