// The built-in landmark rows.
#include "core/engine/BuiltinPointTable.h"

#include "core/engine/LandmarkHandlers.h"
#include "core/engine/PointHandlers.h"

#include <array>

namespace {

// Each row names two handlers: the first is run for a record in simple mode, the second in full
// mode (see CCephEngine::DispatchPointHandler). Giving DefaultPointHandler this short constexpr
// name keeps the rows readable, and the array stays a compile-time constant. Only Orbitale, Sella
// and Gonion` have a simple-mode handler other than the default, and Gonion` uses the same
// function in both modes. Many more rows have their own full-mode handler, such as Articulare,
// Pogonion and the tooth handlers.
constexpr PointHandlerFn kDefault = DefaultPointHandler;

constexpr std::array kRows{
    builtin_point_row{0, "Ruler Point 1",
                      "Ruler Point 1: One of the points to calibrate the size of this image", kDefault,
                      kDefault},
    builtin_point_row{1, "Ruler Point 2",
                      "Ruler Point 2: One of the points to calibrate the size of this image", kDefault,
                      kDefault},
    builtin_point_row{2, "Porion", "Porion: Highest point of the external ear canal", kDefault, kDefault},
    builtin_point_row{3, "Orbitale", "Orbitale: Lowest point of the margo of the orbit",
                      OrbitaleSimpleHandler, OrbitaleFullHandler},
    builtin_point_row{7, "Nasion", "Nasion: Most anterior point of the suturae nasofrontalis", kDefault,
                      kDefault},
    builtin_point_row{6, "Sella", "Sella: Center of the sella turcica", SellaSimpleHandler, SellaFullHandler},
    builtin_point_row{8, "Basion",
                      "Basion: Most inferior posterior point of the occipital bone at the anterior margin of "
                      "the occipital foramen",
                      kDefault, kDefault},
    builtin_point_row{
        4, "PT Point",
        "PT Point: Intersection of the inferior border of the formen rotundum with the posterior "
        "wall of the pterygomaxillary fissure",
        kDefault, PtPointHandler},
    builtin_point_row{5, "PTM", "PTM: Most inferior point of the  pterygomaxillary fissure", kDefault,
                      kDefault},
    builtin_point_row{66, "Zygomaticoalveolar Crest", "Zc: Zygomaticoalveolar Crest", kDefault,
                      ZygomaticCrestHandler},
    builtin_point_row{41, "ANS", "ANS: The tip of the anterior nasal spine", kDefault, kDefault},
    builtin_point_row{42, "PNS", "PNS: The tip of the posterior nasal spine", kDefault, PnsHandler},
    builtin_point_row{
        40, "A Point",
        "A Point: Most concave point between anterior nasal spine\uFF08ANS\uFF09and dental alveolar",
        kDefault, APointHandler},
    builtin_point_row{56, "U1 Labial Gingival Border",
                      "U1 Labial Gingival Border: Labial dental alveolar border of the upper central incisor",
                      kDefault, kDefault},
    builtin_point_row{58, "U1 Tip", "U1 Tip: Incisal tip of the upper central incisor", kDefault, kDefault},
    builtin_point_row{59, "U1 Root", "U1 Root: Root apex of the upper central incisor", kDefault,
                      ToothHandlerU1},
    builtin_point_row{
        60, "U1 Lingual Gingival Border",
        "U1 Lingual Gingival Border: Lingual dental alveolar border of the upper central incisor", kDefault,
        U1LingualBorderHandler},
    builtin_point_row{52, "L1 Tip", "L1 Tip: Tip of the lower central incisor", kDefault, kDefault},
    builtin_point_row{53, "L1 Root", "L1 Root: Root apex of the lower central incisor", kDefault, kDefault},
    builtin_point_row{51, "L1 Labial Gingival Border",
                      "L1 Labial Gingival Border: Labial dental alveolar border of the lower central incisor",
                      kDefault, ToothHandlerL1},
    builtin_point_row{25, "B Point", "B Point: Most concave point between the Infradentale and the Pogonion",
                      kDefault, kDefault},
    builtin_point_row{26, "Pogonion", "Pogonion: Most anterior point on the bony chin", kDefault,
                      PogonionHandler},
    builtin_point_row{55, "Suprapogonion [Pm]",
                      "Suprapogonion [Pm]: Point on the anterior border of the symphysis between B Point and "
                      "Pogonion where the curve turns from concave to convex",
                      kDefault, kDefault},
    builtin_point_row{
        27, "Anatomical Gnathion",
        "Anatomical Gnathion: Midpoint between the most anterior and inferior point on the bony "
        "chin",
        kDefault, kDefault},
    builtin_point_row{28, "Menton", "Menton: Most inferior point of the bony chin", kDefault, kDefault},
    builtin_point_row{
        54, "L1 Lingual Gingival Border",
        "L1 Lingual Gingival Border: Lingual dental alveolar border of the lower central incisor", kDefault,
        L1LingualBorderHandler},
    builtin_point_row{61, "T Point",
                      "T Point: The tangent point of the mandible inferior border by the Menton", kDefault,
                      kDefault},
    builtin_point_row{29, "Gonion",
                      "Gonion: Most convex point where the posterior inferior curve of the ramus meet",
                      kDefault, GonionHandler},
    builtin_point_row{
        65, "Gonion`",
        "Gonion`: The intersection of the mandibular plane and the tangent of the posterior border "
        "of the ramus,which is located in the rear of the point Go.After the line has been "
        "displayed, reposition the Go` until Ar-Go` and Me-Go` respectively tangent to mandible "
        "ramus and inferior border of mandible and obtain the final position of Go`.",
        GonionPrimeHandler, GonionPrimeHandler},
    builtin_point_row{30, "Ramus Point", "Ramus Point: Most posterior point up the border of the ramus",
                      kDefault, kDefault},
    builtin_point_row{31, "Mid Ramus [R1]",
                      "Mid Ramus [R1]: Most concave point on the leading edge of the ramus", kDefault,
                      kDefault},
    builtin_point_row{
        32, "Posterior Ramus [R2]",
        "Posterior Ramus [R2]: Point on the posterior border of the ramus opposite Mid Ramus [R1]", kDefault,
        kDefault},
    builtin_point_row{33, "Sigmoid Notch [R3]",
                      "Sigmoid Notch [R3]: Most inferior point on the top of the ramus", kDefault, kDefault},
    builtin_point_row{34, "Lower Border [R4]",
                      "Lower Border [R4]: Point on the lower border of the mandible directly below Sigmoid "
                      "Notch [R3]",
                      kDefault, kDefault},
    builtin_point_row{
        35, "Articulare",
        "Articulare: Intersection of the neck of the condyle and the base of the occipital bone", kDefault,
        ArticulareHandler},
    builtin_point_row{36, "Condylion", "Condylion: Most posterior superior point of the condyle", kDefault,
                      CondylionHandler},
    builtin_point_row{
        38, "Condyle Center [Dc]",
        "Condyle Center [Dc]: Center of the condylar neck where the Basion-Nasion line crosses it", kDefault,
        kDefault},
    builtin_point_row{37, "Pcd Point", "Pcd Point", kDefault, kDefault},
    builtin_point_row{43, "U6 Occlusal", "U6 Occlusal: The buccal surface groove of upper first molar",
                      kDefault, kDefault},
    builtin_point_row{44, "L6 Occlusal", "L6 Occlusal: The mesial buccal surface groove of lower first molar",
                      kDefault, kDefault},
    builtin_point_row{45, "Distal U6", "Distal U6: Distal surface of the upper first molar", kDefault,
                      kDefault},
    builtin_point_row{46, "Mesial U6:", "Mesial U6: Mesial surface of the upper first molar", kDefault,
                      ToothHandlerU6},
    builtin_point_row{47, "Distal L6", "Distal L6: Distal surface of the lower first molar", kDefault,
                      kDefault},
    builtin_point_row{48, "Mesial L6", "Mesial L6: Mesial surface of the lower first molar", kDefault,
                      ToothHandlerL6},
    builtin_point_row{9, "S.T. Glabella", "S.T. Glabella: Most anterior point on the frontal bone", kDefault,
                      kDefault},
    builtin_point_row{
        10, "ST Nasion:", "ST Nasion: Soft tissue profile's most concave point at the bridge of the nose",
        kDefault, kDefault},
    builtin_point_row{11, "Bridge of Nose",
                      "Bridge of Nose: Mid-point from soft tissue Nasion to Tip of Nose", kDefault,
                      BridgeOfNoseHandler},
    builtin_point_row{12, "Tip of Nose", "Tip of Nose: Pronasale Point of the anterior curve of the nose",
                      kDefault, kDefault},
    builtin_point_row{64, "Cm", "Cm", kDefault, kDefault},
    builtin_point_row{13, "Subnasale", "Subnasale: Point where the nose connects to the center of upper lip",
                      kDefault, kDefault},
    builtin_point_row{14, "ST A-Point",
                      "ST A-Point: Soft tissue point A;most concave point between subnasale and the anterior "
                      "point of the upper lip",
                      kDefault, kDefault},
    builtin_point_row{15, "Upper Lip", "Upper Lip: Most anterior point on the curve of the upper lip",
                      kDefault, kDefault},
    builtin_point_row{16, "Stomion superius",
                      "Stomion superius: Most inferior point on the curve of the upper tip", kDefault,
                      StomionSuperiusHandler},
    builtin_point_row{17, "Stomion inferius",
                      "Stomion inferius: Most superior point on the curve of the lower tip", kDefault,
                      kDefault},
    builtin_point_row{18, "Lower Lip", "Lower Lip: Most anterior point on the curve of the lower lip",
                      kDefault, kDefault},
    builtin_point_row{19, "ST B-Point",
                      "ST B-Point: Most concave point between the lower lip and the soft tissue chin",
                      kDefault, kDefault},
    builtin_point_row{20, "ST Pogonion", "ST Pogonion: Point on the anterior curve of soft tissue chin",
                      kDefault, kDefault},
    builtin_point_row{21, "ST Gnathion",
                      "ST Gnathion: The midpoint between the ST Pogonion and the ST Tissue Menton", kDefault,
                      kDefault},
    builtin_point_row{22, "Soft Tissue Menton",
                      "Soft Tissue Menton: The most inferior point of the soft tissue chin", kDefault,
                      kDefault},
    builtin_point_row{23, "Throat Point",
                      "Throat Point: Intersection of the lines tangent to the neck and the throat", kDefault,
                      ThroatPointHandler},
    builtin_point_row{67, "C2d", "C2d", kDefault, kDefault},
    builtin_point_row{68, "C2a", "C2a", kDefault, kDefault},
    builtin_point_row{69, "C2p", "C2p", kDefault, kDefault},
    builtin_point_row{70, "C3la", "C3la", kDefault, kDefault},
    builtin_point_row{71, "C3lp", "C3lp", kDefault, kDefault},
    builtin_point_row{72, "C4la", "C4la", kDefault, kDefault},
    builtin_point_row{73, "C4lp", "C4lp", kDefault, kDefault},
    builtin_point_row{74, "C3ua", "C3ua", kDefault, kDefault},
    builtin_point_row{75, "C3up", "C3up", kDefault, kDefault},
    builtin_point_row{76, "C4ua", "C4ua", kDefault, kDefault},
    builtin_point_row{77, "C4up", "C4up", kDefault, kDefault},
    builtin_point_row{78, "C4um", "C4um", kDefault, kDefault},
    builtin_point_row{79, "C4am", "C4am", kDefault, kDefault},
};
// This checks only the row count, so it fails to compile whenever a row is added or removed
// without updating the number. The 73 rows use 73 different indices within the 0..79 range that
// ceph_point_def documents. That leaves 24, 39, 49, 50, 57, 62 and 63 without a built-in landmark.
// For example, 0..23 gives 24 rows, 25..38 gives 14, 40..48 gives 9, 51..56 gives 6, 58..61 gives
// 4 and 64..79 gives 16, which adds up to 73.
static_assert(kRows.size() == 73);

} // namespace

// The view is over storage with static duration, so it stays valid for the whole program and the
// caller copies nothing. Each row carries only the index, texts and handlers. A ceph_point_def
// built from it keeps an empty point_name, zero markers and zero part_type until the service's
// definitions fill them. Until then, key-based lookups such as FindPointDef cannot match any
// built-in row.
std::span<const builtin_point_row> BuiltinPointTable() {
    // The fixed-size array converts implicitly to a span of const rows with a dynamic extent, so
    // the header does not need to expose the row count.
    return kRows;
}
