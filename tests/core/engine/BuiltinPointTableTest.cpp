/*
 * Checks the built-in landmark table that a freshly constructed CCephEngine holds in m_points.
 * Each row is compared, by position, against an expected list: its index, display name,
 * description, and the two handler function pointers. The test also checks that the fields the
 * service fills in later start empty, that no index occurs twice, and that seven known gaps stay
 * absent. It then confirms that texts with unusual characters survive unchanged. Finally, calling
 * ClearDefinitions and then BuildPointTable must give the same number of rows back, not an
 * appended copy.
 */
#include "core/engine/BuiltinPointTable.h"

#include "core/engine/CephEngine.h"
#include "core/engine/LandmarkHandlers.h"
#include "core/engine/PointHandlers.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <set>

// Only construction fills the table before the main checks. No build call comes before the loop,
// so a constructor that left m_points empty would fail the first assertion.
TEST(BuiltinPointTable, EngineHoldsEveryLandmarkWithItsTextsAndHandlers) {
    // The folder is prepared before the engine exists, so that constructing the engine happens
    // after the test-specific data folder is in place.
    UseFreshDataFolder("builtin-points");
    CCephEngine engine;
    // Mirrors the fields of ceph_point_def that the built-in table fixes. The simple and full
    // handlers are stored as PointHandlerFn so they can be compared by function-pointer identity.
    struct Row {
        int index;
        const char* displayName;
        PointHandlerFn simple;
        PointHandlerFn full;
        const char* description;
    };
    // Rows are listed in the engine's storage order, not in index order, because row i is checked
    // against m_points[i]. For example, Nasion (7) precedes Sella (6), and PT Point (4) follows
    // Basion (8). The texts are matched exactly, including the trailing colons in "Mesial U6:" and
    // "ST Nasion:" and the doubled space in the PTM description.
    const Row expected[] = {
        {0, "Ruler Point 1", DefaultPointHandler, DefaultPointHandler,
         "Ruler Point 1: One of the points to calibrate the size of this image"},
        {1, "Ruler Point 2", DefaultPointHandler, DefaultPointHandler,
         "Ruler Point 2: One of the points to calibrate the size of this image"},
        {2, "Porion", DefaultPointHandler, DefaultPointHandler,
         "Porion: Highest point of the external ear canal"},
        {3, "Orbitale", OrbitaleSimpleHandler, OrbitaleFullHandler,
         "Orbitale: Lowest point of the margo of the orbit"},
        {7, "Nasion", DefaultPointHandler, DefaultPointHandler,
         "Nasion: Most anterior point of the suturae nasofrontalis"},
        {6, "Sella", SellaSimpleHandler, SellaFullHandler, "Sella: Center of the sella turcica"},
        {8, "Basion", DefaultPointHandler, DefaultPointHandler,
         "Basion: Most inferior posterior point of the occipital bone at the anterior margin of the "
         "occipital foramen"},
        {4, "PT Point", DefaultPointHandler, PtPointHandler,
         "PT Point: Intersection of the inferior border of the formen rotundum with the posterior wall of "
         "the pterygomaxillary fissure"},
        {5, "PTM", DefaultPointHandler, DefaultPointHandler,
         "PTM: Most inferior point of the  pterygomaxillary fissure"},
        {66, "Zygomaticoalveolar Crest", DefaultPointHandler, ZygomaticCrestHandler,
         "Zc: Zygomaticoalveolar Crest"},
        {41, "ANS", DefaultPointHandler, DefaultPointHandler, "ANS: The tip of the anterior nasal spine"},
        {42, "PNS", DefaultPointHandler, PnsHandler, "PNS: The tip of the posterior nasal spine"},
        {40, "A Point", DefaultPointHandler, APointHandler,
         "A Point: Most concave point between anterior nasal spine\uFF08ANS\uFF09and dental alveolar"},
        {56, "U1 Labial Gingival Border", DefaultPointHandler, DefaultPointHandler,
         "U1 Labial Gingival Border: Labial dental alveolar border of the upper central incisor"},
        {58, "U1 Tip", DefaultPointHandler, DefaultPointHandler,
         "U1 Tip: Incisal tip of the upper central incisor"},
        {59, "U1 Root", DefaultPointHandler, ToothHandlerU1,
         "U1 Root: Root apex of the upper central incisor"},
        {60, "U1 Lingual Gingival Border", DefaultPointHandler, U1LingualBorderHandler,
         "U1 Lingual Gingival Border: Lingual dental alveolar border of the upper central incisor"},
        {52, "L1 Tip", DefaultPointHandler, DefaultPointHandler, "L1 Tip: Tip of the lower central incisor"},
        {53, "L1 Root", DefaultPointHandler, DefaultPointHandler,
         "L1 Root: Root apex of the lower central incisor"},
        {51, "L1 Labial Gingival Border", DefaultPointHandler, ToothHandlerL1,
         "L1 Labial Gingival Border: Labial dental alveolar border of the lower central incisor"},
        {25, "B Point", DefaultPointHandler, DefaultPointHandler,
         "B Point: Most concave point between the Infradentale and the Pogonion"},
        {26, "Pogonion", DefaultPointHandler, PogonionHandler,
         "Pogonion: Most anterior point on the bony chin"},
        {55, "Suprapogonion [Pm]", DefaultPointHandler, DefaultPointHandler,
         "Suprapogonion [Pm]: Point on the anterior border of the symphysis between B Point and Pogonion "
         "where the curve turns from concave to convex"},
        {27, "Anatomical Gnathion", DefaultPointHandler, DefaultPointHandler,
         "Anatomical Gnathion: Midpoint between the most anterior and inferior point on the bony chin"},
        {28, "Menton", DefaultPointHandler, DefaultPointHandler,
         "Menton: Most inferior point of the bony chin"},
        {54, "L1 Lingual Gingival Border", DefaultPointHandler, L1LingualBorderHandler,
         "L1 Lingual Gingival Border: Lingual dental alveolar border of the lower central incisor"},
        {61, "T Point", DefaultPointHandler, DefaultPointHandler,
         "T Point: The tangent point of the mandible inferior border by the Menton"},
        {29, "Gonion", DefaultPointHandler, GonionHandler,
         "Gonion: Most convex point where the posterior inferior curve of the ramus meet"},
        {65, "Gonion`", GonionPrimeHandler, GonionPrimeHandler,
         "Gonion`: The intersection of the mandibular plane and the tangent of the posterior border of the "
         "ramus,which is located in the rear of the point Go.After the line has been displayed, reposition "
         "the Go` until Ar-Go` and Me-Go` respectively tangent to mandible ramus and inferior border of "
         "mandible and obtain the final position of Go`."},
        {30, "Ramus Point", DefaultPointHandler, DefaultPointHandler,
         "Ramus Point: Most posterior point up the border of the ramus"},
        {31, "Mid Ramus [R1]", DefaultPointHandler, DefaultPointHandler,
         "Mid Ramus [R1]: Most concave point on the leading edge of the ramus"},
        {32, "Posterior Ramus [R2]", DefaultPointHandler, DefaultPointHandler,
         "Posterior Ramus [R2]: Point on the posterior border of the ramus opposite Mid Ramus [R1]"},
        {33, "Sigmoid Notch [R3]", DefaultPointHandler, DefaultPointHandler,
         "Sigmoid Notch [R3]: Most inferior point on the top of the ramus"},
        {34, "Lower Border [R4]", DefaultPointHandler, DefaultPointHandler,
         "Lower Border [R4]: Point on the lower border of the mandible directly below Sigmoid Notch [R3]"},
        {35, "Articulare", DefaultPointHandler, ArticulareHandler,
         "Articulare: Intersection of the neck of the condyle and the base of the occipital bone"},
        {36, "Condylion", DefaultPointHandler, CondylionHandler,
         "Condylion: Most posterior superior point of the condyle"},
        {38, "Condyle Center [Dc]", DefaultPointHandler, DefaultPointHandler,
         "Condyle Center [Dc]: Center of the condylar neck where the Basion-Nasion line crosses it"},
        {37, "Pcd Point", DefaultPointHandler, DefaultPointHandler, "Pcd Point"},
        {43, "U6 Occlusal", DefaultPointHandler, DefaultPointHandler,
         "U6 Occlusal: The buccal surface groove of upper first molar"},
        {44, "L6 Occlusal", DefaultPointHandler, DefaultPointHandler,
         "L6 Occlusal: The mesial buccal surface groove of lower first molar"},
        {45, "Distal U6", DefaultPointHandler, DefaultPointHandler,
         "Distal U6: Distal surface of the upper first molar"},
        {46, "Mesial U6:", DefaultPointHandler, ToothHandlerU6,
         "Mesial U6: Mesial surface of the upper first molar"},
        {47, "Distal L6", DefaultPointHandler, DefaultPointHandler,
         "Distal L6: Distal surface of the lower first molar"},
        {48, "Mesial L6", DefaultPointHandler, ToothHandlerL6,
         "Mesial L6: Mesial surface of the lower first molar"},
        {9, "S.T. Glabella", DefaultPointHandler, DefaultPointHandler,
         "S.T. Glabella: Most anterior point on the frontal bone"},
        {10, "ST Nasion:", DefaultPointHandler, DefaultPointHandler,
         "ST Nasion: Soft tissue profile's most concave point at the bridge of the nose"},
        {11, "Bridge of Nose", DefaultPointHandler, BridgeOfNoseHandler,
         "Bridge of Nose: Mid-point from soft tissue Nasion to Tip of Nose"},
        {12, "Tip of Nose", DefaultPointHandler, DefaultPointHandler,
         "Tip of Nose: Pronasale Point of the anterior curve of the nose"},
        {64, "Cm", DefaultPointHandler, DefaultPointHandler, "Cm"},
        {13, "Subnasale", DefaultPointHandler, DefaultPointHandler,
         "Subnasale: Point where the nose connects to the center of upper lip"},
        {14, "ST A-Point", DefaultPointHandler, DefaultPointHandler,
         "ST A-Point: Soft tissue point A;most concave point between subnasale and the anterior point of the "
         "upper lip"},
        {15, "Upper Lip", DefaultPointHandler, DefaultPointHandler,
         "Upper Lip: Most anterior point on the curve of the upper lip"},
        {16, "Stomion superius", DefaultPointHandler, StomionSuperiusHandler,
         "Stomion superius: Most inferior point on the curve of the upper tip"},
        {17, "Stomion inferius", DefaultPointHandler, DefaultPointHandler,
         "Stomion inferius: Most superior point on the curve of the lower tip"},
        {18, "Lower Lip", DefaultPointHandler, DefaultPointHandler,
         "Lower Lip: Most anterior point on the curve of the lower lip"},
        {19, "ST B-Point", DefaultPointHandler, DefaultPointHandler,
         "ST B-Point: Most concave point between the lower lip and the soft tissue chin"},
        {20, "ST Pogonion", DefaultPointHandler, DefaultPointHandler,
         "ST Pogonion: Point on the anterior curve of soft tissue chin"},
        {21, "ST Gnathion", DefaultPointHandler, DefaultPointHandler,
         "ST Gnathion: The midpoint between the ST Pogonion and the ST Tissue Menton"},
        {22, "Soft Tissue Menton", DefaultPointHandler, DefaultPointHandler,
         "Soft Tissue Menton: The most inferior point of the soft tissue chin"},
        {23, "Throat Point", DefaultPointHandler, ThroatPointHandler,
         "Throat Point: Intersection of the lines tangent to the neck and the throat"},
        {67, "C2d", DefaultPointHandler, DefaultPointHandler, "C2d"},
        {68, "C2a", DefaultPointHandler, DefaultPointHandler, "C2a"},
        {69, "C2p", DefaultPointHandler, DefaultPointHandler, "C2p"},
        {70, "C3la", DefaultPointHandler, DefaultPointHandler, "C3la"},
        {71, "C3lp", DefaultPointHandler, DefaultPointHandler, "C3lp"},
        {72, "C4la", DefaultPointHandler, DefaultPointHandler, "C4la"},
        {73, "C4lp", DefaultPointHandler, DefaultPointHandler, "C4lp"},
        {74, "C3ua", DefaultPointHandler, DefaultPointHandler, "C3ua"},
        {75, "C3up", DefaultPointHandler, DefaultPointHandler, "C3up"},
        {76, "C4ua", DefaultPointHandler, DefaultPointHandler, "C4ua"},
        {77, "C4up", DefaultPointHandler, DefaultPointHandler, "C4up"},
        {78, "C4um", DefaultPointHandler, DefaultPointHandler, "C4um"},
        {79, "C4am", DefaultPointHandler, DefaultPointHandler, "C4am"},
    };
    // ASSERT stops the test when the counts differ, because the loop below reads m_points[i] for
    // every expected row. A shorter table would otherwise be indexed past its end. With 73 rows,
    // the indexes span 0 to 79 minus the seven gaps checked later (80 - 7 = 73).
    ASSERT_EQ(engine.m_points.size(), std::size(expected));
    // The indexes are collected here so that uniqueness and the gaps can be checked once the loop
    // has seen every row.
    std::set<int> indexes;
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Rows are taken by position, so reordering the engine's table fails this test even if
        // every row still exists.
        const ceph_point_def& row = engine.m_points[i];
        const Row& want = expected[i];
        // Attaches the row position and its expected index to every failure inside this iteration,
        // so a mismatch names the landmark involved.
        SCOPED_TRACE(testing::Message() << "row " << i << " index " << want.index);
        EXPECT_EQ(row.index, want.index);
        // The narrow literals are converted with fromUtf8 before being compared with the stored
        // QString. This lets the multi-byte characters in the A Point text compare as whole
        // characters.
        EXPECT_EQ(row.displayName, QString::fromUtf8(want.displayName));
        EXPECT_EQ(row.description, QString::fromUtf8(want.description));
        // Handlers are compared as function pointers. A different function with the same behaviour
        // still fails, and so does swapping the simple and full handlers.
        EXPECT_EQ(row.simpleHandler, want.simple);
        EXPECT_EQ(row.fullHandler, want.full);
        // Everything the service supplies starts empty.
        EXPECT_TRUE(row.point_name.isEmpty());
        // The numeric part type must be zero, and both side points must equal a
        // default-constructed CZevraPoint.
        EXPECT_EQ(row.part_type, 0);
        EXPECT_EQ(row.cephPtLeft, CZevraPoint());
        EXPECT_EQ(row.cephPtRight, CZevraPoint());
        // Inserted after the per-field checks. A duplicate index therefore only shows up in the
        // size comparison after the loop, not inside it.
        indexes.insert(row.index);
    }
    // A std::set keeps one copy of each value, so its size equals the row count only when all 73
    // indexes are distinct.
    EXPECT_EQ(indexes.size(), std::size(expected)); // no index twice
    // These seven values inside the 0 to 79 range must not be used by any row. Each failure
    // reports the offending value through the streamed message.
    for (int missing : {24, 39, 49, 50, 57, 62, 63})
        EXPECT_EQ(indexes.count(missing), 0u) << missing;
    // The texts with unusual characters are kept as they are.
    const ceph_point_def& gonionPrime = engine.m_points[28];
    // Position 28 in the expected list is the Gonion` row (index 65). Its name must end in the
    // backtick character rather than an apostrophe or another quote.
    EXPECT_EQ(gonionPrime.displayName, QString("Gonion") + QChar(0x60));
    // Counting in the description gives five backticks: one after "Gonion", then "the Go`",
    // "Ar-Go`", "Me-Go`" and "the Go`." near the end. Dropping or replacing any of them changes
    // the count.
    EXPECT_EQ(gonionPrime.description.count(QChar(0x60)), 5);
    // Position 12 is the A Point row (index 40). Its description wraps ANS in fullwidth
    // parentheses, which must be stored as those characters and not as ASCII brackets.
    EXPECT_TRUE(engine.m_points[12].description.contains(QString::fromUtf8("\uFF08ANS\uFF09")));

    // A second initialisation after clearing gives the same rows again, not twice as many.
    engine.ClearDefinitions();
    engine.BuildPointTable();
    // Only the row count is checked after rebuilding. The per-row contents were verified on the
    // table built by the constructor.
    EXPECT_EQ(engine.m_points.size(), std::size(expected));
}
