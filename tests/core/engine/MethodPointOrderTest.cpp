// The order of a method's landmarks after what their handlers read, on a made-up table and for a
// custom method stored through the engine.
#include "core/engine/MethodPointOrder.h"

#include "core/engine/CephEngine.h"
#include "core/engine/LandmarkHandlers.h"
#include "core/engine/PointHandlers.h"

#include "EngineTestSupport.h"
#include "LandmarkFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Builds the dependency set of landmark holder: members fill requiredPt from its first slot, and
// slots past them keep what a default-constructed set holds.
ceph_dependency_set Set(int holder, std::vector<int> members) {
    ceph_dependency_set set;
    set.simplePtIdx = holder;
    std::copy(members.begin(), members.end(), set.requiredPt.begin());
    return set;
}

// Each landmark with the flags it is asked in, so that the test sees them travel with it.
std::vector<ceph_method_point> Points(const std::vector<int>& indexes) {
    std::vector<ceph_method_point> points;
    // The flag is n % 4, so landmark 6 travels as {6, 2}; an ordering that kept the index but lost
    // or swapped the flag would fail the comparison of whole entries.
    for (int n : indexes)
        points.push_back({n, n % 4});
    return points;
}

// Keeps only the landmark indexes, in list order, so stored positions can be searched by index.
std::vector<int> Indexes(const std::vector<ceph_method_point>& points) {
    std::vector<int> out;
    for (const ceph_method_point& p : points)
        out.push_back(p.point_index);
    return out;
}

// True when some catalogue row for n has a simple or full handler that is set and is not
// DefaultPointHandler. Rows with only the default handler, or with none, give false; these are the
// rows whose sets the tests treat as never read.
bool HasOwnHandler(const CCephEngine& engine, int n) {
    return std::any_of(engine.m_points.begin(), engine.m_points.end(), [&](const ceph_point_def& row) {
        return row.index == n && ((row.simpleHandler && row.simpleHandler != DefaultPointHandler) ||
                                  (row.fullHandler && row.fullHandler != DefaultPointHandler));
    });
}

} // namespace

TEST(MethodPointOrder, PutsEachLandmarkAfterWhatItsHandlerReads) {
    UseFreshDataFolder("order-table");
    CCephEngine engine;
    // 2, 4 and 10 have the default handler only and 7 none: their sets are never read.
    engine.m_points = {PointRow(1, "P1", nullptr, SellaFullHandler),
                       PointRow(2, "P2", DefaultPointHandler, DefaultPointHandler),
                       PointRow(3, "P3", SellaSimpleHandler, DefaultPointHandler),
                       PointRow(4, "P4", DefaultPointHandler, DefaultPointHandler),
                       PointRow(5, "P5", nullptr, APointHandler),
                       PointRow(6, "P6", nullptr, PogonionHandler),
                       PointRow(7, "P7"),
                       PointRow(8, "P8", nullptr, GonionHandler),
                       PointRow(9, "P9", nullptr, PnsHandler),
                       PointRow(10, "P10", DefaultPointHandler, DefaultPointHandler)};
    // Set 8 names 99, which is outside every case's list, and sets 5 and 6 read each other,
    // forming the ring of the last case.
    engine.m_dependencySets = {Set(1, {2}), Set(3, {4, 1}), Set(4, {3}),  Set(5, {6}),
                               Set(6, {5}), Set(7, {8}),    Set(8, {99}), Set(9, {5})};
    struct Case {
        const char* what;
        std::vector<int> given;
        std::vector<int> ordered;
    };
    // Worked case: in {3, 1, 2, 4}, landmark 3 reads 4 and 1, and landmark 1 reads 2. So 2 goes
    // before 1, and both 1 and 4 go before 3, giving {2, 1, 4, 3}.
    const Case cases[] = {
        {"nothing to do", {}, {}},
        {"an ordered list stays", {2, 1, 4, 3, 10}, {2, 1, 4, 3, 10}},
        {"a reader waits just until what it reads is placed", {1, 10, 2}, {10, 2, 1}},
        {"chains of reads", {3, 1, 2, 4}, {2, 1, 4, 3}},
        {"members outside the list hold nothing back", {8, 3, 4}, {8, 4, 3}},
        {"the default handler reads nothing", {3, 4}, {4, 3}},
        {"a landmark without a handler reads nothing", {7, 8}, {7, 8}},
        {"a ring keeps its order, its reader follows it", {9, 6, 10, 5}, {6, 10, 5, 9}},
    };
    for (const Case& c : cases) {
        const std::vector<ceph_method_point> ordered = OrderByHandlerDependencies(engine, Points(c.given));
        EXPECT_EQ(ordered, Points(c.ordered)) << c.what;
    }
}

TEST(MethodPointOrder, ACustomMethodSavedOutOfOrderComesBackOrdered) {
    UseFreshDataFolder("order-custom");
    CCephEngine engine;
    LoadDefinitionsDocument(engine);
    ceph_method_def backwards;
    backwards.MethodName = "Backwards";
    backwards.MethodType = kCustomMethodType;
    backwards.methMeasure = {kTitleMeasureIndex, 17, 72, kBlankMeasureIndex};
    // The method asks for every landmark of the loaded shared list, each with flag index % 4, and
    // is reversed so the saved list starts out of order.
    backwards.methPoint = Points(Indexes(engine.m_methodPoints));
    std::reverse(backwards.methPoint.begin(), backwards.methPoint.end());
    const ceph_method_def given = backwards;
    // Cleared so that only messages from the save and the reload reach the check below.
    Recorder().Clear();
    ASSERT_EQ(engine.SaveMethod(&backwards), 0);
    EXPECT_EQ(backwards.methPoint, given.methPoint); // the caller's copy is left alone
    // Reads the stored methods back, so the checks see what the store holds rather than the object
    // that was passed in.
    engine.ReloadCustomMethods();
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('\n').toStdString();

    const ceph_method_def* stored = engine.FindMethod("Backwards");
    ASSERT_TRUE(stored);
    const std::vector<int> order = Indexes(stored->methPoint);
    // Same entries, flags included, with nothing added or dropped: only the order may change.
    EXPECT_TRUE(std::is_permutation(stored->methPoint.begin(), stored->methPoint.end(),
                                    given.methPoint.begin(), given.methPoint.end()));
    // A landmark absent from order gets order.size(), so a set member missing from the method
    // would fail the check below.
    const auto position = [&](int n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    // Only landmarks with their own handler are checked: each member of their dependency set must
    // be stored earlier.
    for (int n : order) {
        if (!HasOwnHandler(engine, n))
            continue;
        std::vector<int> members;
        engine.GetDependencySet(n, members);
        for (int member : members)
            EXPECT_LT(position(member), position(n)) << member << " before " << n;
    }
    // Sella's outline is built along Sella-Nasion, Gonion prime's lines end at Articulare.
    EXPECT_LT(position(7), position(6));
    EXPECT_LT(position(35), position(65));
}
