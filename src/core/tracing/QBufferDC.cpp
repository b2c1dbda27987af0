// The shared off-screen image and the buffers that draw into it.
#include "core/tracing/QBufferDC.h"

#include <QPaintDevice>
#include <QTransform>

namespace {

// One image for every paint of the program; it only grows, so a steady window size allocates
// nothing per paint. User-interface thread only.
QImage g_bufferBitmap;
// A second buffer open at the same time would draw over the first one's picture.
bool g_bufferInUse = false;

bool IsPrinting(const QPainter& p) {
    return p.device() && p.device()->devType() == QInternal::Printer;
}

// The target's clip box in device pixels, within its device.
QRect DeviceClipBox(const QPainter& p) {
    const QRect device(0, 0, p.device()->width(), p.device()->height());
    if (!p.hasClipping())
        return device;
    return p.combinedTransform().mapRect(p.clipBoundingRect()).toAlignedRect() & device;
}

} // namespace

bool EnsureBufferBitmap(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    if (g_bufferBitmap.width() >= width && g_bufferBitmap.height() >= height)
        return true;
    g_bufferBitmap = QImage();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    g_bufferBitmap = std::move(image);
    return true;
}

const QImage& SharedBufferBitmap() {
    return g_bufferBitmap;
}

QBufferDC::QBufferDC(QPainter* targetPainter, QPainter::CompositionMode op)
    : target(targetPainter), rasterOp(op) {
    if (!target || !target->isActive())
        return;
    target->save();
    if (IsPrinting(*target) || g_bufferInUse)
        return;
    m_deviceRect = DeviceClipBox(*target);
    if (m_deviceRect.isEmpty() || !EnsureBufferBitmap(m_deviceRect.width(), m_deviceRect.height()))
        return;
    if (!m_memory.begin(&g_bufferBitmap))
        return;
    m_buffered = true;
    g_bufferInUse = true;
    const QRect used(QPoint(0, 0), m_deviceRect.size());
    m_memory.setCompositionMode(QPainter::CompositionMode_Source);
    m_memory.fillRect(used, target->background().color());
    m_memory.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The image may be larger than this paint: keep the drawing inside the part that is copied.
    if (g_bufferBitmap.size() != used.size())
        m_memory.setClipRect(used);
    m_memory.setTransform(target->combinedTransform() *
                          QTransform::fromTranslate(-m_deviceRect.x(), -m_deviceRect.y()));
    m_memory.setBackground(target->background());
    m_memory.setFont(target->font());
}

QBufferDC::~QBufferDC() {
    if (!target || !target->isActive())
        return;
    if (m_buffered) {
        m_memory.end();
        g_bufferInUse = false;
        target->setWorldMatrixEnabled(false);
        target->setViewTransformEnabled(false);
        target->setOpacity(1);
        target->setCompositionMode(rasterOp);
        target->drawImage(m_deviceRect.topLeft(), g_bufferBitmap, QRect(QPoint(0, 0), m_deviceRect.size()));
    }
    target->restore();
}

QPainter* QBufferDC::Painter() {
    if (m_buffered)
        return &m_memory;
    return target && target->isActive() ? target : nullptr;
}
