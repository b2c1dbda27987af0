// Separable smooth scaling in fixed point: each axis is planned once as a list of taps (source
// pixels with weights), source rows are scaled along x once each into a small ring, and output
// rows blend the ring's rows. Large pictures are cut into bands of output rows scaled in parallel.
#include "core/view/ImageScale.h"

#include "core/view/XrayImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int kWeightBits = 14;
constexpr uint32_t kWeightOne = 1u << kWeightBits;
// Source pixels read above which the bands run on several threads.
constexpr int64_t kParallelWork = int64_t(1) << 21;
constexpr int kMaxThreads = 8;

// One output pixel along an axis: `count` source pixels from `first`, weighted by the `count`
// weights from `offset` of the plan's list, which add up to kWeightOne.
struct tap {
    int first;
    int count;
    int offset;
};

struct axis_plan {
    std::vector<tap> taps;
    std::vector<uint16_t> weights;
    int maxCount = 1;
    int lowest = 0;  // first source pixel used
    int highest = 0; // one past the last source pixel used
};

void AddTap(axis_plan& plan, int first, std::initializer_list<uint32_t> weights) {
    plan.taps.push_back({first, int(weights.size()), int(plan.weights.size())});
    for (uint32_t w : weights)
        plan.weights.push_back(uint16_t(w));
}

// Output pixels [begin, end) of an axis of `src` pixels scaled to `dst`.
axis_plan PlanAxis(int src, int dst, int begin, int end) {
    axis_plan plan;
    plan.taps.reserve(end - begin);
    for (int i = begin; i < end; ++i) {
        if (dst < src) {
            // Output pixel i covers [i x src, (i + 1) x src) in units of 1/dst source pixel;
            // weights are differences of the rounded running coverage, so they add up exactly.
            const int64_t from = int64_t(i) * src;
            const int64_t to = from + src;
            const int first = int(from / dst);
            const int last = int((to - 1) / dst);
            plan.taps.push_back({first, last - first + 1, int(plan.weights.size())});
            uint32_t previous = 0;
            for (int k = first; k <= last; ++k) {
                const int64_t covered = std::min<int64_t>(to, int64_t(k + 1) * dst) - from;
                const auto cumulative = uint32_t((covered * kWeightOne + src / 2) / src);
                plan.weights.push_back(uint16_t(cumulative - previous));
                previous = cumulative;
            }
        } else {
            // The centre of output pixel i lies at (i + 0.5) x src / dst - 0.5 source pixels, here
            // in 1/65536; the blend weight keeps 8 bits.
            const int64_t pos = (2 * int64_t(i) + 1) * src * 65536 / (2 * int64_t(dst)) - 32768;
            const int64_t whole = pos >> 16;
            const auto fraction = uint32_t((pos >> 8) & 0xFF);
            if (pos < 0)
                AddTap(plan, 0, {kWeightOne});
            else if (whole >= src - 1)
                AddTap(plan, src - 1, {kWeightOne});
            else if (fraction == 0)
                AddTap(plan, int(whole), {kWeightOne});
            else
                AddTap(plan, int(whole),
                       {(256 - fraction) << (kWeightBits - 8), fraction << (kWeightBits - 8)});
        }
    }
    if (!plan.taps.empty()) {
        plan.lowest = plan.taps.front().first;
        plan.highest = 0;
        for (const tap& t : plan.taps) {
            plan.maxCount = std::max(plan.maxCount, t.count);
            plan.highest = std::max(plan.highest, t.first + t.count);
        }
    }
    return plan;
}

// One source row scaled along x: per output pixel and channel, the value times 256. `row` holds
// the source pixels from `origin` on.
template <int C> void ScaleRowX(const uchar* row, int origin, const axis_plan& plan, uint16_t* out) {
    const uint16_t* weights = plan.weights.data();
    for (const tap& t : plan.taps) {
        const uchar* p = row + (t.first - origin) * C;
        const uint16_t* w = weights + t.offset;
        uint32_t acc[C] = {};
        for (int k = 0; k < t.count; ++k)
            for (int c = 0; c < C; ++c)
                acc[c] += uint32_t(w[k]) * p[k * C + c];
        for (int c = 0; c < C; ++c)
            *out++ = uint16_t((acc[c] + 32) >> 6);
    }
}

#ifdef __SSE2__
// 32-bit pixels two taps at a time: the four channels of both pixels as 16-bit pairs, multiplied
// by the pair of weights and summed in one step (weights stay below 2^15).
template <> void ScaleRowX<4>(const uchar* row, int origin, const axis_plan& plan, uint16_t* out) {
    const uint16_t* weights = plan.weights.data();
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(32);
    for (const tap& t : plan.taps) {
        const uchar* p = row + (t.first - origin) * 4;
        const uint16_t* w = weights + t.offset;
        __m128i acc = zero;
        int k = 0;
        for (; k + 1 < t.count; k += 2) {
            const __m128i two =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k * 4)), zero);
            const __m128i pairs = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
            const __m128i w2 = _mm_set1_epi32(int(uint32_t(w[k]) | uint32_t(w[k + 1]) << 16));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(pairs, w2));
        }
        if (k < t.count) {
            uint32_t pixel;
            std::memcpy(&pixel, p + k * 4, 4);
            const __m128i one =
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(pixel)), zero), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(one, _mm_set1_epi32(w[k])));
        }
        const __m128i scaled = _mm_srli_epi32(_mm_add_epi32(acc, half), 6);
        // Values fit 16 bits unsigned; pack through signed saturation after moving the range.
        const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(scaled, _mm_set1_epi32(32768)), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_add_epi16(packed, _mm_set1_epi16(-32768)));
        out += 4;
    }
}
#endif

struct scale_job {
    const QImage* source;
    bool premultiply; // 32-bit ARGB read as premultiplied
    const axis_plan* x;
    const axis_plan* y;
    // The output's pixels, taken once: scanLine() of a shared-out image would detach per call.
    uchar* out;
    qsizetype outStride;
};

// Output rows [rowBegin, rowEnd) of the part (indices into the y plan).
template <int C> void ScaleBand(const scale_job& job, int rowBegin, int rowEnd) {
    const axis_plan& x = *job.x;
    const axis_plan& y = *job.y;
    const int values = int(x.taps.size()) * C;
    // Rows scaled along x, slot j % ring for source row j: the taps of one output row are
    // consecutive rows, so they never share a slot.
    const int ring = y.maxCount;
    std::vector<uint16_t> scaled(size_t(values) * ring);
    std::vector<int> tags(ring, -1);
    std::vector<uint32_t> acc(values);
    std::vector<QRgb> premultiplied(job.premultiply ? x.highest - x.lowest : 0);

    for (int r = rowBegin; r < rowEnd; ++r) {
        const tap& t = y.taps[r];
        std::fill(acc.begin(), acc.end(), 0u);
        for (int k = 0; k < t.count; ++k) {
            const int j = t.first + k;
            uint16_t* slot = scaled.data() + size_t(j % ring) * values;
            if (tags[j % ring] != j) {
                const uchar* line = job.source->constScanLine(j);
                if (job.premultiply) {
                    const auto* in = reinterpret_cast<const QRgb*>(line) + x.lowest;
                    std::transform(in, in + premultiplied.size(), premultiplied.begin(),
                                   [](QRgb p) { return qPremultiply(p); });
                    ScaleRowX<C>(reinterpret_cast<const uchar*>(premultiplied.data()), x.lowest, x, slot);
                } else {
                    ScaleRowX<C>(line, 0, x, slot);
                }
                tags[j % ring] = j;
            }
            const uint32_t w = y.weights[t.offset + k];
            for (int i = 0; i < values; ++i)
                acc[i] += w * slot[i];
        }
        uchar* out = job.out + r * job.outStride;
        for (int i = 0; i < values; ++i)
            out[i] = uchar((acc[i] + (1u << 21)) >> 22);
    }
}

} // namespace

QImage ScaleImagePart(const QImage& source, QSize target, QRect part, QImage recycled) {
    part &= QRect(QPoint(0, 0), target);
    if (source.isNull() || part.isEmpty())
        return QImage();
    QImage input = source;
    switch (input.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        break;
    default:
        input = input.convertToFormat(input.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
        break;
    }
    const bool grey = input.format() == QImage::Format_Grayscale8;
    const bool premultiply = input.format() == QImage::Format_ARGB32;
    const QImage::Format format = grey ? QImage::Format_Grayscale8
                                  : input.format() == QImage::Format_RGB32
                                      ? QImage::Format_RGB32
                                      : QImage::Format_ARGB32_Premultiplied;
    QImage out = recycled.size() == part.size() && recycled.format() == format && recycled.isDetached()
                     ? std::move(recycled)
                     : NewPicture(part.size(), format);
    recycled = QImage();
    if (out.isNull())
        return out;
    const axis_plan x = PlanAxis(input.width(), target.width(), part.left(), part.right() + 1);
    const axis_plan y = PlanAxis(input.height(), target.height(), part.top(), part.bottom() + 1);
    const scale_job job{&input, premultiply, &x, &y, out.bits(), out.bytesPerLine()};
    auto band = [&job, grey](int begin, int end) {
        if (grey)
            ScaleBand<1>(job, begin, end);
        else
            ScaleBand<4>(job, begin, end);
    };

    const int rows = part.height();
    const int64_t work =
        int64_t(y.highest - y.lowest) * (x.highest - x.lowest) + int64_t(rows) * part.width();
    const int threads = work < kParallelWork ? 1
                                             : std::clamp(int(std::thread::hardware_concurrency()), 1,
                                                          std::min(kMaxThreads, std::max(1, rows / 16)));
    if (threads == 1) {
        band(0, rows);
        return out;
    }
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(band, rows * i / threads, rows * (i + 1) / threads);
    band(0, rows / threads);
    for (std::thread& worker : workers)
        worker.join();
    return out;
}
