// One paint of the digitizing view: a 5000 x 4000 X-ray with a complete tracing drawn by the view
// itself into a 1600 x 1000 client area, at zoom 1 (scrolled into the middle) and at the zoom that
// fits the whole X-ray; the view keeps the X-ray scaled between paints.
#include "core/app/PlovitanDoc.h"
#include "gui/view/PlovitanView.h"

#include "core/tracing/SyntheticTracing.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kXrayWidth = 5000;
constexpr int kXrayHeight = 4000;
constexpr int kClientWidth = 1600;
constexpr int kClientHeight = 1000;

std::unique_ptr<QImage> MakeXray() {
    auto x = std::make_unique<QImage>(kXrayWidth, kXrayHeight, QImage::Format_RGB32);
    for (int y = 0; y < kXrayHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(x->scanLine(y));
        for (int i = 0; i < kXrayWidth; ++i) {
            const int v = (i * 7 + y * 3 + ((i ^ y) & 63)) & 255;
            line[i] = qRgb(v, v, v);
        }
    }
    return x;
}

void PaintView(benchmark::State& state, bool fit) {
    CPlovitanDoc document;
    document.m_pImage = MakeXray();
    CPlovitanView view(&document);
    view.resize(kClientWidth, kClientHeight);
    view.show();
    QApplication::processEvents();
    const double zoom = fit ? std::min(double(view.viewport()->width()) / kXrayWidth,
                                       double(view.viewport()->height()) / kXrayHeight)
                            : 1.0;
    view.m_zoom = zoom;
    view.m_editMode = 1;
    view.OnUpdate();
    view.m_pointSets.push_back(
        new CurvedObjectInfo(synthetic::MakeSyntheticTracing(kXrayHeight / 400.0 * zoom)));
    QApplication::processEvents();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    const QPoint scroll = view.ClientToLogical(QPoint(0, 0));
    QImage client(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);

    for (auto _ : state) {
        QPainter painter(&client);
        painter.setClipRect(client.rect());
        painter.translate(-scroll.x(), -scroll.y());
        view.OnDraw(&painter);
        painter.end();
        benchmark::DoNotOptimize(client.constBits());
    }
}

void BM_ViewPaintZoom1(benchmark::State& state) {
    PaintView(state, false);
}

void BM_ViewPaintFitZoom(benchmark::State& state) {
    PaintView(state, true);
}

} // namespace

BENCHMARK(BM_ViewPaintZoom1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ViewPaintFitZoom)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
