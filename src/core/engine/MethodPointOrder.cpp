// Ordering of a method's landmark list after the landmarks each handler reads.
#include "core/engine/MethodPointOrder.h"

#include "core/engine/CephEngine.h"
#include "core/engine/PointHandlers.h"

#include <algorithm>
#include <cstddef>

namespace {

bool IsOwnHandler(PointHandlerFn handler) {
    return handler && handler != DefaultPointHandler;
}

bool HasOwnHandler(const CCephEngine& engine, int pointIndex) {
    return std::any_of(engine.m_points.begin(), engine.m_points.end(), [&](const ceph_point_def& row) {
        return row.index == pointIndex && (IsOwnHandler(row.simpleHandler) || IsOwnHandler(row.fullHandler));
    });
}

} // namespace

std::vector<ceph_method_point> OrderByHandlerDependencies(const CCephEngine& engine,
                                                          const std::vector<ceph_method_point>& points) {
    // reads[i][j]: entry i's handler reads entry j; then closed over chains of reads.
    const size_t count = points.size();
    std::vector<std::vector<bool>> reads(count, std::vector<bool>(count, false));
    for (size_t i = 0; i < count; ++i) {
        if (!HasOwnHandler(engine, points[i].point_index))
            continue;
        std::vector<int> members;
        engine.GetDependencySet(points[i].point_index, members);
        for (size_t j = 0; j < count; ++j)
            reads[i][j] =
                j != i && std::find(members.begin(), members.end(), points[j].point_index) != members.end();
    }
    std::vector<std::vector<bool>> reaches = reads;
    for (size_t k = 0; k < count; ++k)
        for (size_t i = 0; i < count; ++i)
            if (reaches[i][k])
                for (size_t j = 0; j < count; ++j)
                    if (reaches[k][j])
                        reaches[i][j] = true;
    // Entries that read each other in a ring cannot all come after one another: among themselves
    // they keep the given order.
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < count; ++j)
            if (reads[i][j] && reaches[j][i])
                reads[i][j] = false;

    // The first entry whose reads are all placed goes next, so nothing moves unless a read makes it.
    std::vector<bool> placed(count, false);
    std::vector<ceph_method_point> out;
    out.reserve(count);
    while (out.size() < count) {
        size_t next = 0;
        for (; next < count; ++next) {
            if (placed[next])
                continue;
            bool ready = true;
            for (size_t j = 0; j < count && ready; ++j)
                ready = !reads[next][j] || placed[j];
            if (ready)
                break;
        }
        placed[next] = true;
        out.push_back(points[next]);
    }
    return out;
}
