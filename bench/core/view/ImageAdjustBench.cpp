// One adjustment of a 5472 x 3648 X-ray (20 Mpixel) at full resolution, as letting go of a slider
// asks for, grey and colour, each beside its anchor measured in the same run: a tight 8-bit
// lookup-table loop over the same pixels' bytes. Goal: at most 1.2 times the anchor.
#include "core/view/ImageAdjust.h"

#include "core/view/XrayPictures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

const QSize kXray(5472, 3648);

const QImage& Source(bool colour) {
    static const QImage grey = xray::MakeXray(kXray, false);
    static const QImage rgb = xray::MakeXray(kXray, true);
    return colour ? rgb : grey;
}

// The anchor: every byte of the picture through one table (a local copy, so that no store can
// change it), nothing else.
void LookUpBytes(const QImage& in, QImage& out, const adjust_table& table) {
    uchar t[256];
    std::copy(table.begin(), table.end(), t);
    const uchar* __restrict from = in.constBits();
    uchar* __restrict to = out.bits();
    const qsizetype n = in.sizeInBytes();
    for (qsizetype i = 0; i < n; ++i)
        to[i] = t[from[i]];
}

double Milliseconds(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Adjust(benchmark::State& state, bool colour) {
    const QImage& source = Source(colour);
    QImage display(source.size(), source.format());
    QImage anchorOut(source.size(), source.format());
    const adjust_table table = AdjustTable(ImageAdjustRule::Contrast, 150);
    // Touch both outputs once: the first write of fresh memory is not what is measured.
    LookUpBytes(source, display, table);
    LookUpBytes(source, anchorOut, table);
    double best = 1e9, bestAnchor = 1e9;
    for (auto _ : state) {
        bestAnchor = std::min(bestAnchor, Milliseconds([&] { LookUpBytes(source, anchorOut, table); }));
        const double ms = Milliseconds([&] { AdjustImage(source, display, ImageAdjustRule::Contrast, 150); });
        best = std::min(best, ms);
        state.SetIterationTime(ms / 1000);
        benchmark::DoNotOptimize(display.constBits());
        benchmark::DoNotOptimize(anchorOut.constBits());
    }
    state.counters["best_ms"] = best;
    state.counters["anchor_ms"] = bestAnchor;
    state.counters["ratio"] = best / bestAnchor;
    state.counters["goal"] = 1.2;
}

void BM_AdjustGrey(benchmark::State& state) {
    Adjust(state, false);
}

void BM_AdjustColour(benchmark::State& state) {
    Adjust(state, true);
}

} // namespace

BENCHMARK(BM_AdjustGrey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_AdjustColour)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
