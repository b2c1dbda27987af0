// One frame of the superimposition view at 1920 x 1080: three complete tracings of different
// scales in each of the three standard regions, brought to one ruler, aligned, fitted and placed,
// then painted by the view itself. The budget of the whole frame is 8 ms; the two shares are
// measured apart too.
#include "core/app/PlovitanDoc.h"
#include "core/view/SuperimposeAlign.h"
#include "gui/view/PlovitanView.h"

#include "core/tracing/SyntheticTracing.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

constexpr int kClientWidth = 1920;
constexpr int kClientHeight = 1080;
constexpr int kStandardRegions = 3;

void Frame(benchmark::State& state, bool alignEach, bool paintEach) {
    CPlovitanDoc document; // no image: the superimposition view
    CPlovitanView view(&document);
    view.resize(kClientWidth, kClientHeight);
    view.OnUpdate();
    view.show();
    QApplication::processEvents();
    view.m_editMode = 0;

    std::vector<CurvedObjectInfo> sources;
    for (double scale : {1.0, 1.3, 0.8}) {
        CurvedObjectInfo t = synthetic::MakeSyntheticTracing(scale);
        // The jaws' reference landmarks, which the synthetic face leaves out.
        t.AddLandmark(CZevraPoint(310 * scale, 190 * scale), 41, QStringLiteral("ANS"), GroupUpperJaw);
        t.AddLandmark(CZevraPoint(180 * scale, 195 * scale), 42, QStringLiteral("PNS"), GroupUpperJaw);
        t.AddLandmark(CZevraPoint(290 * scale, 360 * scale), 28, QStringLiteral("Menton"), GroupLowerJaw);
        t.AddLandmark(CZevraPoint(170 * scale, 320 * scale), 29, QStringLiteral("Gonion"), GroupLowerJaw);
        sources.push_back(t);
    }
    std::vector<superimpose_layer_def>& layers = view.Layers();
    for (int r = 0; r < kStandardRegions; ++r) {
        superimpose_layer_def& layer = layers[static_cast<size_t>(r)];
        for (size_t i = 0; i < sources.size(); ++i) {
            auto* t = new CurvedObjectInfo(MakeRegionTracing(sources[i], r));
            t->progressIndex = static_cast<int>(i);
            layer.pointSets.push_back(t);
        }
    }
    // Every frame aligns the tracings where the last one left them, as the dialog does on each
    // change, and paints them.
    const auto align = [&] {
        for (int r = 0; r < kStandardRegions; ++r) {
            superimpose_layer_def& layer = layers[static_cast<size_t>(r)];
            const std::vector<CurvedObjectInfo*> list(layer.pointSets.begin(), layer.pointSets.end());
            const superimpose_step_result ruler = ScaleToCommonRuler(list, view.m_zoom);
            const superimpose_layer_result placed = SuperimposeLayerTracings(
                list, layer.region, view.LayoutRect().size(), view.PaneRowCount(), view.m_zoom);
            if (ruler.status != superimpose_status::Ok || !placed.Succeeded())
                return false;
        }
        return true;
    };
    QImage client(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter painter(&client);
        painter.setClipRect(client.rect());
        view.OnDraw(&painter);
        painter.end();
        benchmark::DoNotOptimize(client.constBits());
    };
    if (!align()) {
        state.SkipWithError("the tracings were not superimposed");
        return;
    }
    paint();
    for (auto _ : state) {
        if (alignEach && !align()) {
            state.SkipWithError("the tracings were not superimposed");
            return;
        }
        if (paintEach)
            paint();
    }
}

void AlignAndPaint(benchmark::State& state) {
    Frame(state, true, true);
}
void AlignOnly(benchmark::State& state) {
    Frame(state, true, false);
}
void PaintOnly(benchmark::State& state) {
    Frame(state, false, true);
}

} // namespace

BENCHMARK(AlignAndPaint)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(AlignOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
