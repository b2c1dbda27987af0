// Double-buffered painting: the painting code draws into one off-screen image shared by every
// paint of the program, and the finished picture is copied to the target when the buffer ends,
// so the window never shows a half-drawn frame. A printer is drawn on directly.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

class QBufferDC {
public:
    // Prepares the buffer for the target's clip box (the whole device without clipping), filled
    // with the target's background colour and with the target's transform. A null target draws
    // nothing. `rasterOp` is how the picture is copied back (Source: a plain copy).
    explicit QBufferDC(QPainter* target,
                       QPainter::CompositionMode rasterOp = QPainter::CompositionMode_Source);
    // Copies the buffered picture to the same place of the target.
    ~QBufferDC();
    QBufferDC(const QBufferDC&) = delete;
    QBufferDC& operator=(const QBufferDC&) = delete;

    // The painter to draw with: the buffer's, or the target itself when printing, when no buffer
    // could be had or another buffer is still open; null without a target.
    QPainter* Painter();
    bool IsBuffered() const { return m_buffered; }

private:
    QPainter* target;
    QPainter::CompositionMode rasterOp;
    QRect m_deviceRect; // the part of the target the buffer stands for, in device pixels
    QPainter m_memory;
    bool m_buffered = false;
};

// Keeps the shared image when it is at least width by height, else replaces it by one of exactly
// that size; false when no image of that size can be had.
bool EnsureBufferBitmap(int width, int height);
// The shared image (for inspection; only a buffer draws into it).
const QImage& SharedBufferBitmap();
