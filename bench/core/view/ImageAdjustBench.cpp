// One adjustment of a 5472 x 3648 X-ray (20 Mpixel), as a slider move asks for.
#include "core/view/ImageAdjust.h"

#include <benchmark/benchmark.h>

namespace {

const QImage& Source() {
    static const QImage image = [] {
        QImage x(5472, 3648, QImage::Format_ARGB32);
        for (int y = 0; y < x.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(x.scanLine(y));
            for (int i = 0; i < x.width(); ++i) {
                const int v = (i * 7 + y * 3 + ((i ^ y) & 63)) & 255;
                line[i] = qRgb(v, v, v);
            }
        }
        return x;
    }();
    return image;
}

void BM_AdjustContrast(benchmark::State& state) {
    QImage display = Source().copy();
    for (auto _ : state)
        benchmark::DoNotOptimize(AdjustImage(Source(), display, ImageAdjustRule::Contrast, 150));
}
BENCHMARK(BM_AdjustContrast)->Unit(benchmark::kMillisecond);

} // namespace
