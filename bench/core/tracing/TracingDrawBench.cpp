// One frame of the digitizing view: a 5472 x 3648 grey X-ray (8-bit, as the view keeps it) and a
// complete tracing drawn through the drawing buffer into a 1920 x 1080 window, at zoom 1 (scrolled
// into the middle) and at the zoom that fits the whole X-ray into the window. As the view does,
// the X-ray comes from its scaled-picture cache (made once for the zoom, outside the timing) and is
// copied unscaled; the tracing is drawn over it. The reference, timed in the same loop: one plain
// copy of a window-sized picture onto the window, the least a frame costs.
#include "core/tracing/QBufferDC.h"
#include "core/tracing/TracingPainter.h"
#include "core/view/ViewGeometry.h"
#include "core/view/XrayImageCache.h"

#include "BenchSupport.h"
#include "core/tracing/SyntheticTracing.h"
#include "core/view/XrayPictures.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

const QSize kXray(5472, 3648);
const QSize kWindow(1920, 1080);

const QImage& Xray() {
    static const QImage image = xray::MakeXray(kXray, false);
    return image;
}

void DrawFrame(benchmark::State& state, double zoom) {
    const QImage& original = Xray();
    // The tracing's design of 400 spans the X-ray's height; the view holds it at its zoom.
    const CurvedObjectInfo tracing = synthetic::MakeSyntheticTracing(kXray.height() / 400.0 * zoom);
    const QSize full = ZoomedImageSize(kXray, zoom);
    const QPoint scroll(std::max(0, (full.width() - kWindow.width()) / 2),
                        std::max(0, (full.height() - kWindow.height()) / 2));
    const QRect visible(scroll, kWindow);
    tracing_draw_options options;
    options.editMode = true;
    QImage window(kWindow, QImage::Format_ARGB32_Premultiplied);
    QImage copy(kWindow, QImage::Format_ARGB32_Premultiplied);
    copy.fill(Qt::gray);
    CXrayImageCache cache;
    if (cache.Get(original, zoom, visible, kWindow).image.isNull()) {
        bench::Fail(state, QStringLiteral("the cache made no picture"));
        return;
    }
    const int builds = cache.Builds();

    double frames = 0, blits = 0;
    for (auto _ : state) {
        blits += bench::Milliseconds([&] {
            QPainter target(&window);
            target.setCompositionMode(QPainter::CompositionMode_Source);
            target.drawImage(0, 0, copy);
        });
        const double ms = bench::Milliseconds([&] {
            QPainter target(&window);
            target.setBackground(QColor(240, 240, 240));
            target.translate(-scroll);
            {
                QBufferDC dc(&target);
                QPainter& g = *dc.Painter();
                const xray_piece piece = cache.Get(original, zoom, visible, kWindow);
                g.drawImage(piece.origin, piece.image);
                DrawTracing(g, tracing, options);
            }
            target.end();
            benchmark::DoNotOptimize(window.constBits());
        });
        frames += ms;
        state.SetIterationTime(ms / 1000);
    }
    if (cache.Builds() != builds)
        bench::Fail(state, QStringLiteral("a frame scaled the X-ray again"));
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["frame_ms"] = frames / runs;
    state.counters["window_copy_ms"] = blits / runs;
    state.counters["ratio"] = blits > 0 ? frames / blits : 0;
}

void BM_TracingFrameZoom1(benchmark::State& state) {
    DrawFrame(state, 1.0);
}

void BM_TracingFrameFitZoom(benchmark::State& state) {
    DrawFrame(state,
              std::min(double(kWindow.width()) / kXray.width(), double(kWindow.height()) / kXray.height()));
}

} // namespace

BENCHMARK(BM_TracingFrameZoom1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TracingFrameFitZoom)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
