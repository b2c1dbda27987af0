// The digitizing view's X-ray at 20 Mpixel (5472 x 3648, a grey and a colour JPEG made here) in a
// 1920 x 1080 window: opening the file into a view, a slider step to its painted frame, the first
// paint at 25 % and 400 %, a redraw with a full tracing, and the resident memory one open view with
// an adjustment reaches at every zoom. Each prints its ratio to an anchor measured in the same run:
// `djpeg` decoding the same file (run as a process) for the open, the decoded picture's size for
// the memory, and a tight 8-bit lookup-table loop over the 20-Mpixel grey picture for the others
// (a yardstick of the machine's speed at the moment; the goals of these are in milliseconds).
#include "core/app/PlovitanDoc.h"
#include "core/view/ImageAdjust.h"
#include "gui/view/PlovitanView.h"

#include "core/tracing/SyntheticTracing.h"
#include "core/view/XrayPictures.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

const QSize kXray(5472, 3648);
const QSize kWindow(1920, 1080);

struct files {
    QTemporaryDir folder;
    QString grey = folder.filePath(QStringLiteral("grey.jpg"));
    QString colour = folder.filePath(QStringLiteral("colour.jpg"));
    files() {
        xray::MakeXray(kXray, false).save(grey, "jpg", 90);
        xray::MakeXray(kXray, true).save(colour, "jpg", 90);
    }
};

const files& Files() {
    static const files f;
    return f;
}

QString PathOf(bool colour) {
    return colour ? Files().colour : Files().grey;
}

double Milliseconds(auto&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The yardstick: the grey picture's bytes through one table.
struct lut_anchor {
    QImage in = xray::MakeXray(kXray, false);
    QImage out = in.copy();
    adjust_table table = AdjustTable(ImageAdjustRule::Brightness, 30);
    double Run() {
        return Milliseconds([this] {
            const uchar* from = in.constBits();
            uchar* to = out.bits();
            for (qsizetype i = 0, n = in.sizeInBytes(); i < n; ++i)
                to[i] = table[from[i]];
            benchmark::DoNotOptimize(to);
        });
    }
};

lut_anchor& Anchor() {
    static lut_anchor anchor;
    return anchor;
}

// A view in a window of kWindow, painted the way its paint event does, onto a client picture.
struct window {
    CPlovitanDoc document;
    std::unique_ptr<CPlovitanView> view = std::make_unique<CPlovitanView>(&document);
    QImage client{kWindow, QImage::Format_ARGB32_Premultiplied};

    window() {
        view->resize(kWindow);
        view->show();
        QApplication::processEvents();
        client.fill(0);
    }
    bool Open(const QString& path) {
        if (!document.OnOpenDocument(path))
            return false;
        view->OnUpdate();
        return true;
    }
    void Paint() {
        QPainter painter(&client);
        painter.setClipRect(client.rect());
        const QPoint scroll = view->ClientToLogical(QPoint(0, 0));
        painter.translate(-scroll.x(), -scroll.y());
        view->OnDraw(&painter);
    }
    void ZoomTo(double zoom) {
        view->m_zoom = zoom;
        view->ApplyZoomScale();
        QApplication::processEvents();
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    }
};

// Keeps the best of each and reports them with their ratio.
struct pair_timer {
    double best = 1e9;
    double bestAnchor = 1e9;
    void Report(benchmark::State& state, double goal, const char* goalName = "goal") {
        state.counters["best_ms"] = best;
        state.counters["anchor_ms"] = bestAnchor;
        state.counters["ratio"] = best / bestAnchor;
        state.counters[goalName] = goal;
    }
};

void Open(benchmark::State& state, bool colour) {
    const QString path = PathOf(colour);
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    pair_timer t;
    for (auto _ : state) {
        if (!djpeg.isEmpty())
            t.bestAnchor = std::min(
                t.bestAnchor, Milliseconds([&] {
                    QProcess::execute(djpeg, {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), path});
                }));
        window w;
        const double ms = Milliseconds([&] {
            if (!w.Open(path))
                state.SkipWithError("the picture did not open");
            w.Paint();
        });
        t.best = std::min(t.best, ms);
        state.SetIterationTime(ms / 1000);
    }
    if (djpeg.isEmpty()) {
        std::fprintf(stderr, "djpeg is not installed (libjpeg-turbo-progs): the open's ratio is skipped\n");
        state.counters["best_ms"] = t.best;
        return;
    }
    t.Report(state, 2.0);
}

void BM_OpenGreyIntoView(benchmark::State& state) {
    Open(state, false);
}
void BM_OpenColourIntoView(benchmark::State& state) {
    Open(state, true);
}

void BM_SliderStepToPaintedFrameAtFit(benchmark::State& state) {
    window w;
    w.Open(PathOf(false));
    w.Paint();
    w.view->PrepareAdjustBitmaps(PathOf(false));
    pair_timer t;
    int step = 0;
    for (auto _ : state) {
        t.bestAnchor = std::min(t.bestAnchor, Anchor().Run());
        const int brightness = (step++ * 7) % 200 - 100;
        const double ms = Milliseconds([&] {
            w.view->AdjustBrightness(brightness);
            w.view->SetAdjustMode(1);
            w.Paint();
        });
        t.best = std::min(t.best, ms);
        state.SetIterationTime(ms / 1000);
    }
    t.Report(state, 16, "goal_ms");
}

void FirstPaint(benchmark::State& state, bool colour, double zoom) {
    window w;
    w.Open(PathOf(colour));
    w.Paint();
    pair_timer t;
    for (auto _ : state) {
        t.bestAnchor = std::min(t.bestAnchor, Anchor().Run());
        w.ZoomTo(zoom);
        // After the zoom's own events, which may have painted already.
        w.view->m_xrayCache.Clear();
        const double ms = Milliseconds([&] { w.Paint(); });
        t.best = std::min(t.best, ms);
        state.SetIterationTime(ms / 1000);
        w.ZoomTo(w.view->GetFitScale(w.view->m_pDocImage));
    }
    t.Report(state, 50, "goal_ms");
}

void BM_FirstPaintGrey25(benchmark::State& state) {
    FirstPaint(state, false, 0.25);
}
void BM_FirstPaintGrey400(benchmark::State& state) {
    FirstPaint(state, false, 4.0);
}
void BM_FirstPaintColour25(benchmark::State& state) {
    FirstPaint(state, true, 0.25);
}
void BM_FirstPaintColour400(benchmark::State& state) {
    FirstPaint(state, true, 4.0);
}

void BM_RedrawWithFullTracingAtFit(benchmark::State& state) {
    window w;
    w.Open(PathOf(false));
    w.view->m_editMode = 1;
    w.view->m_pointSets.push_back(
        new CurvedObjectInfo(synthetic::MakeSyntheticTracing(kXray.height() / 400.0 * w.view->m_zoom)));
    w.Paint();
    pair_timer t;
    for (auto _ : state) {
        t.bestAnchor = std::min(t.bestAnchor, Anchor().Run());
        const double ms = Milliseconds([&] { w.Paint(); });
        t.best = std::min(t.best, ms);
        state.SetIterationTime(ms / 1000);
    }
    t.Report(state, 8, "goal_ms");
}

qint64 StatusKilobytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Resident memory of one view: from before the open to the highest point while it is adjusted
// (dragged, let go, dragged again) and painted at every zoom. The window's client picture and
// the program's shared paint buffer exist before (an image-less view of the same size painted).
void PeakMemory(benchmark::State& state, bool colour) {
    const QString path = PathOf(colour); // the file is made before anything is measured
    for (auto _ : state) {
        window w;
        w.view->OnUpdate();
        w.Paint();
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
            state.SkipWithError("the peak resident memory cannot be reset here");
            return;
        }
        clear.close();
        const qint64 base = StatusKilobytes("VmRSS:");
        w.Open(path);
        w.Paint();
        w.view->PrepareAdjustBitmaps(path);
        const double fit = w.view->m_zoom;
        for (double zoom : {fit, 0.25, 1.0, 4.0, 5.0}) {
            w.ZoomTo(zoom);
            for (int brightness : {20, 50, 80}) {
                w.view->AdjustBrightness(brightness + int(zoom * 10));
                w.view->SetAdjustMode(1);
                w.Paint();
            }
            w.view->FinishAdjustment();
            w.Paint();
        }
        const qint64 peak = StatusKilobytes("VmHWM:") - base;
        const double decoded = w.document.GetImage()->sizeInBytes() / 1024.0;
        state.counters["peak_MB"] = peak / 1024.0;
        state.counters["decoded_MB"] = decoded / 1024;
        state.counters["ratio"] = peak / decoded;
        state.counters["goal"] = 2.5;
    }
}

void BM_PeakMemoryGrey(benchmark::State& state) {
    PeakMemory(state, false);
}
void BM_PeakMemoryColour(benchmark::State& state) {
    PeakMemory(state, true);
}

} // namespace

BENCHMARK(BM_PeakMemoryGrey)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemoryColour)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenGreyIntoView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_OpenColourIntoView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_SliderStepToPaintedFrameAtFit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_FirstPaintGrey25)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_FirstPaintGrey400)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_FirstPaintColour25)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_FirstPaintColour400)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_RedrawWithFullTracingAtFit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
