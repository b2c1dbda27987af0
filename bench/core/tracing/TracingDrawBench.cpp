// One frame of the digitizing view: a 5472 x 3648 X-ray and a complete tracing drawn through the
// drawing buffer into a 1920 x 1080 window, at zoom 1 (scrolled into the middle) and at the zoom
// that fits the whole X-ray into the window.
#include "core/tracing/QBufferDC.h"
#include "core/tracing/TracingPainter.h"

#include "core/tracing/SyntheticTracing.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kXrayWidth = 5472;
constexpr int kXrayHeight = 3648;
constexpr int kWindowWidth = 1920;
constexpr int kWindowHeight = 1080;

// A grey X-ray with some structure, so that scaling has real work to do.
const QImage& Xray() {
    static const QImage image = [] {
        QImage x(kXrayWidth, kXrayHeight, QImage::Format_RGB32);
        for (int y = 0; y < kXrayHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(x.scanLine(y));
            for (int i = 0; i < kXrayWidth; ++i) {
                const int v = (i * 7 + y * 3 + ((i ^ y) & 63)) & 255;
                line[i] = qRgb(v, v, v);
            }
        }
        return x;
    }();
    return image;
}

// `prescaled`: the X-ray is scaled once for the zoom and drawn 1:1 in every frame, as a view can
// keep it while the zoom stays.
void DrawFrame(benchmark::State& state, double zoom, bool prescaled = false) {
    const QImage& original = Xray();
    // The tracing's design of 400 spans the X-ray's height; the view holds it at its zoom.
    const CurvedObjectInfo tracing = synthetic::MakeSyntheticTracing(kXrayHeight / 400.0 * zoom);
    const QRectF imageRect(0, 0, static_cast<int>(kXrayWidth * zoom), static_cast<int>(kXrayHeight * zoom));
    const QImage xray = prescaled ? original.scaled(imageRect.size().toSize(), Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation)
                                  : original;
    const QPointF scroll(std::max(0.0, (imageRect.width() - kWindowWidth) / 2),
                         std::max(0.0, (imageRect.height() - kWindowHeight) / 2));
    tracing_draw_options options;
    options.editMode = true;
    QImage window(kWindowWidth, kWindowHeight, QImage::Format_ARGB32_Premultiplied);

    for (auto _ : state) {
        QPainter target(&window);
        target.setBackground(QColor(240, 240, 240));
        target.translate(-scroll);
        {
            QBufferDC dc(&target);
            QPainter& g = *dc.Painter();
            // Smooth scaling; no anti-aliased edges for the picture, whose rectangle is whole pixels
            // (they would take the painter off its fast path). The tracing sets its own hints.
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            g.drawImage(imageRect, xray);
            DrawTracing(g, tracing, options);
        }
        target.end();
        benchmark::DoNotOptimize(window.constBits());
    }
}

void BM_TracingFrameZoom1(benchmark::State& state) {
    DrawFrame(state, 1.0);
}

double FitZoom() {
    return std::min(static_cast<double>(kWindowWidth) / kXrayWidth,
                    static_cast<double>(kWindowHeight) / kXrayHeight);
}

void BM_TracingFrameFitZoom(benchmark::State& state) {
    DrawFrame(state, FitZoom());
}

void BM_TracingFrameFitZoomPrescaled(benchmark::State& state) {
    DrawFrame(state, FitZoom(), true);
}

} // namespace

BENCHMARK(BM_TracingFrameZoom1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TracingFrameFitZoom)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TracingFrameFitZoomPrescaled)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
