// Made-up X-rays for the image tests and benchmarks (soft gradients, sharp bone-like edges and a
// little noise, so that scaling and adjusting have something to get wrong), the way the view used
// to scale and adjust them (the reference its pictures are held to), and a per-channel comparison.
#pragma once

#include "core/view/ImageAdjust.h"

#include <QImage>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace xray {

inline int GreyAt(int x, int y, int width, int height) {
    const double u = double(x) / width, v = double(y) / height;
    double value = 90 + 70 * std::sin(u * 7.0) * std::cos(v * 5.0);
    // A skull-like ring and a bright block: sharp edges in every direction.
    const double r = std::hypot(u - 0.5, (v - 0.5) * 1.3);
    if (r > 0.28 && r < 0.33)
        value += 110;
    if (u > 0.62 && u < 0.7 && v > 0.2 && v < 0.75)
        value = 245;
    value += ((x * 7919 + y * 104729) % 23) - 11;
    return std::clamp(int(value), 0, 255);
}

// An 8-bit grey picture, or an opaque colour one with three different channels.
inline QImage MakeXray(QSize size, bool colour) {
    QImage image(size, colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const int g = GreyAt(x, y, size.width(), size.height());
            if (colour)
                reinterpret_cast<QRgb*>(line)[x] = qRgb(g, (g + x / 8) & 255, 255 - g);
            else
                line[x] = uchar(g);
        }
    }
    return image;
}

// The picture as the view held it before: 32-bit ARGB, adjusted channel by channel.
inline QImage OldAdjusted(const QImage& picture, ImageAdjustRule rule, int amount) {
    QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(AdjustChannel(rule, amount, qRed(p)), AdjustChannel(rule, amount, qGreen(p)),
                            AdjustChannel(rule, amount, qBlue(p)), qAlpha(p));
        }
    }
    return argb;
}

// The picture scaled as the view scaled it before: the whole 32-bit ARGB picture by Qt.
inline QImage OldScaled(const QImage& picture, QSize size) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    return size == argb.size() ? argb : argb.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

struct difference {
    int max = 0;      // largest difference of one channel
    double mean = 0;  // mean difference over all channels
    double over4 = 0; // share of channels that differ by more than 4
};

// Red, green, blue and alpha of two pictures of one size, compared premultiplied (the same as
// plain for opaque pictures; a faint pixel's colour counts as little as it shows).
inline difference Compare(const QImage& a, const QImage& b) {
    difference d;
    if (a.size() != b.size()) {
        d.max = 256;
        return d;
    }
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 total = 0, over = 0, count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i) {
            const int diff = std::abs(int(p[i]) - int(q[i]));
            d.max = std::max(d.max, diff);
            total += diff;
            over += diff > 4;
            ++count;
        }
    }
    d.mean = count ? double(total) / count : 0;
    d.over4 = count ? double(over) / count : 0;
    return d;
}

} // namespace xray
