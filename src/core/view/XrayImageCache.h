// The X-ray as the view draws it: scaled to the view's zoom, whole while it is not much larger than
// the window and otherwise only the part in view with a margin, kept until the zoom, the picture,
// its adjustment or the part in view change. A paint only copies pixels, and the memory a view
// holds stays about one window's worth at any zoom.
#pragma once

#include "core/view/ImageAdjust.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// What to paint: `image` with its top-left corner at `origin` of the zoomed picture.
struct xray_piece {
    QImage image;
    QPoint origin;
};

// The adjustment shown: a table applied to the scaled source (cheap enough for every slider step,
// and for any frame after it); none: the source as it is.
struct xray_adjustment {
    const adjust_table* live = nullptr;
};

class CXrayImageCache {
public:
    // The source scaled to (trunc(width x zoom), trunc(height x zoom)), or the part of it that
    // covers `visible` (zoomed pixels) when the whole would be larger than a window of size
    // `display` with its margin. 8-bit grey stays so (shown through a table: 8-bit indexed over the
    // same bytes, with the table's greys as its palette); other pictures come as 32-bit RGB or
    // premultiplied ARGB, which paint without conversion. An empty piece for a null source, an
    // empty size or nothing visible. A part far larger than the window (a whole-picture export)
    // is made for this call only and not kept.
    xray_piece Get(const QImage& source, double zoom, const QRect& visible, QSize display,
                   const xray_adjustment& adjust = {});
    // The whole source scaled to the zoom, kept like any piece.
    const QImage& Get(const QImage& source, double zoom);
    void Clear();
    // How many times a picture was scaled; for checking that paints reuse it.
    int Builds() const { return m_builds; }
    // The bytes of pixels held (a picture shared by two members counted once).
    qint64 HeldBytes() const;

private:
    enum class shown { Nothing, Base, Table };
    // The part to make for `visible`: the whole picture, the part held when it still covers
    // `visible`, else `visible` with a margin of an eighth of the window on each side.
    QRect PartFor(QSize full, const QRect& visible, QSize display) const;
    QImage Scale(const QImage& picture, QSize full, const QRect& part, QImage recycled = QImage());
    const QImage& Base(const QImage& source, QSize full, const QRect& part);

    QImage m_base;    // the source scaled over m_part
    QImage m_display; // what is painted: the base or the base through a table
    QRect m_part;     // zoomed pixels both cover
    qint64 m_baseKey = 0;
    QSize m_baseFull; // the zoomed size the base was made for
    shown m_shown = shown::Nothing;
    adjust_table m_table{};
    int m_builds = 0;
};
