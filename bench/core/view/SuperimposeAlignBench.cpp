// Superimposing three complete tracings of different scales on the S-N region of a 1920 x 1080
// superimposition view: the ruler step, the alignment, the fit and the placement. The frame budget
// of aligning and drawing together is 8 ms; this is the aligning share.
#include "core/view/SuperimposeAlign.h"

#include "core/tracing/SyntheticTracing.h"

#include <benchmark/benchmark.h>

namespace {

void AlignThreeTracings(benchmark::State& state) {
    const std::vector<CurvedObjectInfo> sources = {synthetic::MakeSyntheticTracing(1.0),
                                                   synthetic::MakeSyntheticTracing(1.3),
                                                   synthetic::MakeSyntheticTracing(0.8)};
    const superimpose_region_def& region = SuperimposeRegions()[0];
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CurvedObjectInfo> tracings = sources;
        std::vector<CurvedObjectInfo*> list;
        for (CurvedObjectInfo& t : tracings)
            list.push_back(&t);
        state.ResumeTiming();
        const superimpose_step_result ruler = ScaleToCommonRuler(list, 1.0);
        const superimpose_layer_result layer = SuperimposeLayerTracings(list, region, QSize(1920, 1080), 1, 1.0);
        if (ruler.status != superimpose_status::Ok || !layer.Succeeded() || !ruler.leftOut.empty()) {
            state.SkipWithError("the tracings were not superimposed");
            break;
        }
    }
}
BENCHMARK(AlignThreeTracings)->Unit(benchmark::kMillisecond);

} // namespace
