// The digitizing view's X-ray at 20 Mpixel (5472 x 3648, a grey and a colour JPEG made here) in a
// 1920 x 1080 window: opening the file into a view, a slider drag step and a release, click or key
// step to its painted frame, the first paint at 25 % and 400 %, a redraw with a full tracing, and
// the resident memory one open view with an adjustment reaches at every zoom (at 5, 20 and 80
// Mpixel; grey, grey stored as a colour JPEG, and colour). Each prints its ratio to an anchor
// measured in the same run: `djpeg` decoding the same file (run as a process) for the open, the
// decoded picture's size for the memory, and a tight 8-bit lookup-table loop over the 20-Mpixel
// grey picture for the others (a yardstick of the machine's speed at the moment; the goals of these
// are in milliseconds).
#include "core/app/PlovitanDoc.h"
#include "core/base/ImageFileCheck.h"
#include "core/pointfile/PointFileReader.h"
#include "core/view/ImageAdjust.h"
#include "gui/view/PlovitanView.h"

#include "BenchSupport.h"
#include "core/tracing/SyntheticTracing.h"
#include "core/view/XrayPictures.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <vector>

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
    QImage client; // made by the first Paint

    window() {
        view->resize(kWindow);
        view->show();
        QApplication::processEvents();
    }
    bool Open(const QString& path) {
        if (!document.OnOpenDocument(path))
            return false;
        view->OnUpdate();
        return true;
    }
    void Paint() {
        if (client.isNull()) {
            client = QImage(kWindow, QImage::Format_ARGB32_Premultiplied);
            client.fill(0);
        }
        QPainter painter(&client);
        painter.setClipRect(client.rect());
        const QPoint scroll = view->ClientToLogical(QPoint(0, 0));
        painter.translate(-scroll.x(), -scroll.y());
        view->OnDraw(&painter);
    }
    // A paint as the window system asks for it: through the paint event into the window's own
    // picture.
    void Repaint() { view->viewport()->repaint(); }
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
    void Report(benchmark::State& state) {
        state.counters["best_ms"] = best;
        state.counters["anchor_ms"] = bestAnchor;
        state.counters["ratio"] = best / bestAnchor;
    }
    void Report(benchmark::State& state, double goal, const char* goalName) {
        Report(state);
        state.counters[goalName] = goal;
    }
};

// The pictures of the memory benchmark: grey, grey stored as a colour JPEG (three channels that
// are all equal), and colour.
enum class kind { Grey, GreyAsColour, Colour };

QSize MegapixelSize(int megapixels) {
    // 3:2, as the 20-Mpixel X-ray.
    switch (megapixels) {
    case 5:
        return QSize(2736, 1824);
    case 80:
        return QSize(10944, 7296);
    default:
        return kXray;
    }
}

const QString& MemoryFile(int megapixels, kind k) {
    static std::map<std::pair<int, int>, QString> made;
    QString& path = made[{megapixels, int(k)}];
    if (path.isEmpty()) {
        path = Files().folder.filePath(QStringLiteral("memory-%1-%2.jpg").arg(megapixels).arg(int(k)));
        QImage picture = xray::MakeXray(MegapixelSize(megapixels), k == kind::Colour);
        if (k == kind::GreyAsColour)
            picture = picture.convertToFormat(QImage::Format_RGB32);
        picture.save(path, "jpg", 90);
    }
    return path;
}

// range(0): megapixels; range(1): the kind (MemoryFile).
void BM_OpenIntoView(benchmark::State& state) {
    const QString& path = MemoryFile(int(state.range(0)), kind(state.range(1)));
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        bench::Fail(state, QStringLiteral("djpeg is not installed (libjpeg-turbo-progs)"));
        return;
    }
    pair_timer t;
    double bestRead = 1e9, bestPaint = 1e9; // the file into the document; the first paint
    QSize opened;
    for (auto _ : state) {
        t.bestAnchor = std::min(
            t.bestAnchor, Milliseconds([&] {
                QProcess::execute(djpeg, {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), path});
            }));
        window w;
        double readMs = 0;
        const double ms = Milliseconds([&] {
            readMs = Milliseconds([&] { w.Open(path); });
            if (w.document.GetImage())
                w.Paint();
        });
        bestRead = std::min(bestRead, readMs);
        bestPaint = std::min(bestPaint, ms - readMs);
        if (!w.document.GetImage()) {
            bench::Fail(state, QStringLiteral("the picture did not open"));
            return;
        }
        opened = w.document.GetImage()->size();
        t.best = std::min(t.best, ms);
        state.SetIterationTime(ms / 1000);
    }
    if (opened != MegapixelSize(int(state.range(0)))) {
        bench::Fail(
            state,
            QStringLiteral("the view opened a picture of %1 x %2").arg(opened.width()).arg(opened.height()));
        return;
    }
    t.Report(state);
    state.counters["read_ms"] = bestRead;
    state.counters["paint_ms"] = bestPaint;
    bench::CheckGoal(state, QStringLiteral("open into a view against djpeg"), t.best / t.bestAnchor, 2.0);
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

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Letting go of a slider, or stepping it by a click on its bar or a key: a new value, recorded and
// shown in the next frame, as the slider's command does it when no drag goes on.
void ReleaseStep(benchmark::State& state, bool colour) {
    window w;
    w.Open(PathOf(colour));
    w.Paint();
    w.view->PrepareAdjustBitmaps(PathOf(colour));
    pair_timer t;
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        t.bestAnchor = std::min(t.bestAnchor, Anchor().Run());
        const int brightness = (step++ * 13) % 200 - 100;
        const double ms = Milliseconds([&] {
            w.view->PrepareAdjustBitmaps(PathOf(colour));
            w.view->SetBrightness(brightness);
            w.view->AdjustBrightness(brightness);
            w.view->SetAdjustMode(1);
            w.Paint();
        });
        t.best = std::min(t.best, ms);
        times.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    t.Report(state);
    state.counters["max_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    bench::CheckGoal(state, QStringLiteral("slider release or step"), Median(times), 16,
                     bench::goal_kind::kAtMost, "median_ms");
}

void BM_SliderReleaseOrStepGrey(benchmark::State& state) {
    ReleaseStep(state, false);
}
void BM_SliderReleaseOrStepColour(benchmark::State& state) {
    ReleaseStep(state, true);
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

// The reference of a save: the X-ray as an opaque colour picture, the tracing's contours stroked
// over it as lines of width 3 through their points, and the picture written as JPEG.
bool StrokeAndWrite(const QImage& xray, const CurvedObjectInfo& tracing, double zoom, const QString& path) {
    QImage picture = xray.convertToFormat(QImage::Format_RGB32);
    {
        QPainter g(&picture);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(0, 0, 255), 3));
        QPainterPath lines;
        for (const CurvedObject& contour : tracing.objects) {
            for (size_t i = 0; i < contour.points.size(); ++i) {
                const QPointF p = contour.points[i].pt.ToPointF() / zoom;
                if (i == 0)
                    lines.moveTo(p);
                else
                    lines.lineTo(p);
            }
        }
        g.drawPath(lines);
    }
    return QImageWriter(path, "jpg").write(picture);
}

// The reason the saved picture and point file are not what the view holds; empty when they are.
QString SavedWhole(const QString& picturePath, const QString& pointPath, const QImage& xray) {
    QImage picture;
    if (!QImageReader(picturePath).read(&picture) || picture.size() != xray.size())
        return QStringLiteral("the saved picture does not read back at the X-ray's size");
    if (picture.isGrayscale())
        return QStringLiteral("the saved picture holds no tracing");
    QFile file(pointPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the point file was not written");
    const QByteArray bytes = file.readAll();
    point_file_content content;
    if (DecodePointFile(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), content) !=
            PointFileReadOk ||
        !content.tracing || content.tracing->objects.empty())
        return QStringLiteral("the point file does not read back");
    return QString();
}

// Save of a digitized view (range(0): 0 grey, 1 colour X-ray): the finished picture with its
// watermark step written as JPEG, then the point file, as the patient pane's save does, against
// StrokeAndWrite of the same X-ray and tracing. Goal: at most 1.5 times the reference.
void BM_SaveDigitizedView(benchmark::State& state) {
    const bool colour = state.range(0) != 0;
    window w;
    if (!w.Open(PathOf(colour))) {
        bench::Fail(state, QStringLiteral("the picture did not open"));
        return;
    }
    const double zoom = w.view->m_zoom;
    w.view->m_pointSets.push_back(
        new CurvedObjectInfo(synthetic::MakeSyntheticTracing(kXray.height() / 400.0 * zoom)));
    const QImage& xray = *w.document.GetImage();
    const QString picturePath = Files().folder.filePath(QStringLiteral("saved.jpg"));
    const QString pointPath = Files().folder.filePath(QStringLiteral("saved.pt"));
    const QString referencePath = Files().folder.filePath(QStringLiteral("reference.jpg"));
    // Freed memory stays with the process, so that the reference's fresh picture costs its work
    // and not the first touch of new pages, which this machine may make slow.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    pair_timer t;
    for (auto _ : state) {
        bool written = false;
        t.bestAnchor =
            std::min(t.bestAnchor, Milliseconds([&] {
                         written = StrokeAndWrite(xray, *w.view->m_pointSets.front(), zoom, referencePath);
                     }));
        if (!written) {
            bench::Fail(state, QStringLiteral("the reference was not written"));
            return;
        }
        const double ms = Milliseconds([&] {
            written = w.view->SaveRenderedImage(picturePath, QStringLiteral("image/jpeg")) &&
                      w.view->SavePointFile(pointPath, 1700000000);
        });
        if (!written) {
            bench::Fail(state, QStringLiteral("the view was not saved"));
            return;
        }
        t.best = std::min(t.best, ms);
        state.SetIterationTime(ms / 1000);
    }
    if (const QString wrong = SavedWhole(picturePath, pointPath, xray); !wrong.isEmpty()) {
        bench::Fail(state, wrong);
        return;
    }
    t.Report(state);
    bench::CheckGoal(state, QStringLiteral("save against stroking and writing"), t.best / t.bestAnchor, 1.5);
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

// Run in a process of its own (a fresh heap, nothing left from other benchmarks): the resident
// memory of one view from before its window exists to the highest point while its picture is
// opened, painted and adjusted (dragged, let go, stepped) at every zoom, every paint through the
// view's paint event into the window's own picture. Prints the window's own part (the window with
// its picture and the shared paint buffer, painted once without a picture), the peak, both in
// KiB, and the decoded picture's bytes.
int MemoryProbe(const QString& path) {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 2;
    clear.close();
    const qint64 base = StatusKilobytes("VmRSS:");
    window w;
    w.view->OnUpdate();
    w.Repaint();
    const qint64 windowOnly = StatusKilobytes("VmRSS:") - base;
    if (!w.Open(path))
        return 3;
    w.Repaint();
    w.view->PrepareAdjustBitmaps(path);
    const double fit = w.view->m_zoom;
    for (double zoom : {fit, 0.25, 1.0, 4.0, 5.0}) {
        w.ZoomTo(zoom);
        for (int brightness : {20, 50, 80}) {
            w.view->AdjustBrightness(brightness + int(zoom * 10));
            w.view->SetAdjustMode(1);
            w.Repaint();
        }
        // Let go, then a key step.
        w.Repaint();
        w.view->AdjustBrightness(-30);
        w.Repaint();
    }
    const qint64 peak = StatusKilobytes("VmHWM:") - base;
    std::printf("%lld %lld %lld\n", static_cast<long long>(windowOnly), static_cast<long long>(peak),
                static_cast<long long>(w.document.GetImage()->sizeInBytes()));
    return 0;
}

// range(0): megapixels; range(1): the kind.
void BM_PeakMemory(benchmark::State& state) {
    const QString& path = MemoryFile(int(state.range(0)), kind(state.range(1)));
    for (auto _ : state) {
        const QByteArray out =
            bench::RunTool(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-probe"), path});
        const QList<QByteArray> numbers = out.trimmed().split(' ');
        if (numbers.size() != 3) {
            bench::Fail(state, QStringLiteral("the memory probe did not run"));
            return;
        }
        const double windowMb = numbers[0].toDouble() / 1024;
        const double peakMb = numbers[1].toDouble() / 1024;
        const double decodedMb = numbers[2].toDouble() / (1024 * 1024);
        if (decodedMb <= 0) {
            bench::Fail(state, QStringLiteral("no picture was decoded"));
            return;
        }
        state.counters["window_MB"] = windowMb;
        state.counters["peak_MB"] = peakMb;
        state.counters["decoded_MB"] = decodedMb;
        state.counters["ratio"] = peakMb / decodedMb;
        // What the picture adds to an open window of that size: the window's own memory is the
        // same whatever it shows, and alone outweighs a small picture.
        bench::CheckGoal(state, QStringLiteral("view memory"), (peakMb - windowMb) / decodedMb, 2.5,
                         bench::goal_kind::kAtMost, "picture_ratio");
    }
}

} // namespace

BENCHMARK(BM_PeakMemory)
    ->ArgsProduct({{5, 20, 80}, {int(kind::Grey), int(kind::GreyAsColour), int(kind::Colour)}})
    ->ArgNames({"MP", "kind"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_OpenIntoView)
    ->ArgsProduct({{20, 80}, {int(kind::Grey), int(kind::Colour)}})
    ->ArgNames({"MP", "kind"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(BM_SliderStepToPaintedFrameAtFit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_SliderReleaseOrStepGrey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_SliderReleaseOrStepColour)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_FirstPaintGrey25)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_FirstPaintGrey400)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_FirstPaintColour25)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_FirstPaintColour400)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_RedrawWithFullTracingAtFit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
// Last: it keeps freed memory in the process for the rest of the run.
BENCHMARK(BM_SaveDigitizedView)
    ->ArgNames({"colour"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program's start-up sets it: an 80-Mpixel colour picture is over Qt's own limit.
    QImageReader::setAllocationLimit(kDefaultImageAllocationLimitMB);
    if (argc == 3 && qstrcmp(argv[1], "--memory-probe") == 0)
        return MemoryProbe(QString::fromLocal8Bit(argv[2]));
    return bench::Main(argc, argv);
}
