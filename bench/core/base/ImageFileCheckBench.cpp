// The whole-picture check a downloaded X-ray passes before it replaces the local one, on a 20
// Mpixel JPEG (5472 x 3648, grey and colour, generated once), beside the reader's full decode of
// the same file for scale. Each run also checks that the file cut in half is refused. Then the
// check of a 30000 x 30000 progressive grey JPEG, refused as too large before anything is decoded.
#include "core/base/ImageFileCheck.h"

#include "BenchSupport.h"
#include "core/base/FlatProgressiveJpeg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <random>

namespace {

constexpr int kWidth = 5472;
constexpr int kHeight = 3648;

const QTemporaryDir& Folder() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zevra-bench-XXXXXX"));
    return dir;
}

// Grey noise over a gradient, as an X-ray compresses; `colour` tints it. Written once, with the
// same file cut in half beside it.
QString Picture(bool colour) {
    const QString path =
        Folder().path() + (colour ? QStringLiteral("/colour.jpg") : QStringLiteral("/grey.jpg"));
    if (QFile::exists(path))
        return path;
    QImage image(kWidth, kHeight, colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
    std::mt19937 random(5);
    for (int y = 0; y < kHeight; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const int grey = (x * 160 / kWidth + y * 60 / kHeight + int(random() % 24)) & 0xFF;
            if (colour)
                reinterpret_cast<QRgb*>(line)[x] = qRgb(grey, grey * 9 / 10, grey * 8 / 10);
            else
                line[x] = uchar(grey);
        }
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    QFile whole(path);
    QFile cut(path + QStringLiteral(".cut.jpg"));
    if (whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly))
        cut.write(whole.read(whole.size() / 2));
    return path;
}

void BM_CheckImageWhole(benchmark::State& state) {
    QImageReader::setAllocationLimit(kDefaultImageAllocationLimitMB);
    const QString path = Picture(state.range(0) != 0);
    if (CheckImageWhole(path + QStringLiteral(".cut.jpg")).problem != CImageProblem::Damaged) {
        bench::Fail(state, QStringLiteral("the picture cut in half passed"));
        return;
    }
    for (auto _ : state) {
        if (CheckImageWhole(path).problem != CImageProblem::None) {
            bench::Fail(state, QStringLiteral("the whole picture was refused"));
            return;
        }
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / (1 << 20);
}
BENCHMARK(BM_CheckImageWhole)->Arg(0)->Arg(1)->ArgName("colour")->Unit(benchmark::kMillisecond);

// 858 MB of pixels, within the limit; 1717 MB of coefficients for a decoder to keep, over it.
void BM_CheckHugeProgressive(benchmark::State& state) {
    QImageReader::setAllocationLimit(kDefaultImageAllocationLimitMB);
    const QString path = Folder().path() + QStringLiteral("/huge-progressive.jpg");
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(flatjpeg::FlatProgressiveGreyJpeg(30000, 30000)) < 0) {
            bench::Fail(state, QStringLiteral("the picture could not be written"));
            return;
        }
    }
    for (auto _ : state) {
        if (CheckImageWhole(path).problem != CImageProblem::TooLarge) {
            bench::Fail(state, QStringLiteral("the picture was not refused as too large"));
            return;
        }
    }
    state.counters["MB"] = double(QFileInfo(path).size()) / (1 << 20);
}
BENCHMARK(BM_CheckHugeProgressive)->Unit(benchmark::kMillisecond);

// The reader's own decode of the whole picture, for scale.
void BM_ReaderDecode(benchmark::State& state) {
    QImageReader::setAllocationLimit(kDefaultImageAllocationLimitMB);
    const QString path = Picture(state.range(0) != 0);
    for (auto _ : state) {
        QImageReader reader(path);
        QImage image;
        if (!reader.read(&image)) {
            bench::Fail(state, QStringLiteral("the reader refused the picture"));
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ReaderDecode)->Arg(0)->Arg(1)->ArgName("colour")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
