// One paint of the digitizing view: a 5000 x 4000 X-ray in the document's own format (8-bit grey,
// as the document reads an X-ray) with a complete tracing drawn by the view itself into a
// 1600 x 1000 client area, at zoom 1 (scrolled into the middle) and at the zoom that fits the whole
// X-ray; the view keeps the X-ray scaled between paints. The reference, timed in the same loop: one
// plain copy of a client-sized picture onto the client, the least a paint costs. A paint that
// leaves the client without a picture fails the run.
#include "core/app/PlovitanDoc.h"
#include "core/view/XrayImage.h"
#include "gui/view/PlovitanView.h"

#include "BenchSupport.h"

#include "core/tracing/SyntheticTracing.h"
#include "core/view/XrayPictures.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

constexpr int kXrayWidth = 5000;
constexpr int kXrayHeight = 4000;
constexpr int kClientWidth = 1600;
constexpr int kClientHeight = 1000;

// The picture as the document holds an X-ray read from its file.
std::unique_ptr<QImage> MakeXray() {
    return std::make_unique<QImage>(ToXrayFormat(xray::MakeXray(QSize(kXrayWidth, kXrayHeight), false)));
}

// Whether the middle row of the client shows a picture rather than one flat colour.
bool ShowsPicture(const QImage& client) {
    const auto* line = reinterpret_cast<const QRgb*>(client.constScanLine(client.height() / 2));
    std::set<QRgb> colours(line, line + client.width());
    return colours.size() > 16;
}

void PaintView(benchmark::State& state, bool fit) {
    CPlovitanDoc document;
    document.m_pImage = MakeXray();
    if (document.m_pImage->format() != QImage::Format_Grayscale8) {
        bench::Fail(state, QStringLiteral("the X-ray is not 8-bit grey"));
        return;
    }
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
    QImage copy(client.size(), QImage::Format_ARGB32_Premultiplied);
    copy.fill(Qt::gray);

    double paints = 0, copies = 0;
    for (auto _ : state) {
        copies += bench::Milliseconds([&] {
            QPainter painter(&client);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, copy);
        });
        const double ms = bench::Milliseconds([&] {
            QPainter painter(&client);
            painter.setClipRect(client.rect());
            painter.translate(-scroll.x(), -scroll.y());
            view.OnDraw(&painter);
            painter.end();
            benchmark::DoNotOptimize(client.constBits());
        });
        paints += ms;
        state.SetIterationTime(ms / 1000);
    }
    if (!ShowsPicture(client))
        bench::Fail(state, QStringLiteral("the paint left no picture in the client"));
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["paint_ms"] = paints / runs;
    state.counters["client_copy_ms"] = copies / runs;
    state.counters["ratio"] = copies > 0 ? paints / copies : 0;
}

void BM_ViewPaintZoom1(benchmark::State& state) {
    PaintView(state, false);
}

void BM_ViewPaintFitZoom(benchmark::State& state) {
    PaintView(state, true);
}

} // namespace

BENCHMARK(BM_ViewPaintZoom1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ViewPaintFitZoom)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::Main(argc, argv);
}
