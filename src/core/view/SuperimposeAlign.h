// Bringing the tracings of one superimposition layer onto each other, as pure operations on the
// tracings: every tracing scaled to the pixels per millimetre of the first by its ruler points,
// aligned on the region's two landmarks, then the aligned union fitted into the region's pane and
// moved there. The tracings come in the order of the dialog's progress list; the first usable one
// is the reference. A step that cannot be done changes no tracing.
#pragma once

#include "core/view/SuperimposeModel.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <vector>

enum class superimpose_status {
    Ok,
    TooFewTracings,      // fewer than two tracings: nothing to bring onto anything
    NoReference,         // no tracing has the landmarks of the step
    DegenerateReference, // the reference's two landmarks coincide, or its ruler is zero
    PaneTooSmall,        // the pane has no room inside its margin
    DegenerateBounds,    // the aligned union has no width or no height to fit
};

struct superimpose_step_result {
    superimpose_status status = superimpose_status::Ok;
    CurvedObjectInfo* reference = nullptr;
    // Tracings left out, in list order: the landmarks of the step are missing or coincide, or the
    // ruler is zero. They are not changed.
    std::vector<CurvedObjectInfo*> leftOut;
    // The tracings the step changed, the reference first.
    std::vector<CurvedObjectInfo*> aligned;
};

// Every tracing (shown or hidden) is moved so that its ruler point 1 lies on the reference's,
// turned so that its ruler line runs along the reference's and scaled to the reference's pixels
// per millimetre (ruler points distance / ruler length). The reference becomes the base tracing.
superimpose_step_result ScaleToCommonRuler(const std::vector<CurvedObjectInfo*>& tracings, double zoom);

// Every tracing with both landmarks is moved so that its translation landmark lies on the
// reference's and turned about it until its line to the rotation landmark runs along the
// reference's; its size is kept. Those landmarks become the tracing's handles.
superimpose_step_result AlignOnPlane(const std::vector<CurvedObjectInfo*>& tracings, int translationLandmark,
                                     int rotationLandmark, double zoom);

// The region's pane in view coordinates: the region's fractions of the layout rectangle
// (width x height of all pane rows), the rows of regions 0 to 2 being one screen high.
QRect SuperimposePane(const superimpose_region_def& region, QSize layout, int paneRowCount);
// Margin between a pane and the tracings: a quarter of the pane's height for the upper jaw
// regions, else 20.
int SuperimposeMargin(const superimpose_region_def& region, const QRect& pane);

struct superimpose_fit {
    superimpose_status status = superimpose_status::Ok;
    QRect pane;
    QRectF bounds; // union of the tracings after the zoom
    double factor = 1.0;
    double dx = 0, dy = 0; // offset that places the union in the pane
};

// Scales the tracings about the image origin so that their union fills the pane inside its
// margin in the tighter direction, and gives the offset that puts it at the inner top-left,
// centred along the direction with room to spare. On failure nothing is changed.
superimpose_fit FitToPane(const std::vector<CurvedObjectInfo*>& tracings,
                          const superimpose_region_def& region, QSize layout, int paneRowCount);
// Moves every tracing by the offset; its region landmarks stay its handles.
void PlaceTracings(const std::vector<CurvedObjectInfo*>& tracings, const superimpose_region_def& region,
                   double dx, double dy, double zoom);

// FitToPane, then PlaceTracings with its offset when the fit succeeded.
superimpose_fit FitAndPlace(const std::vector<CurvedObjectInfo*>& tracings, const superimpose_region_def& region,
                            QSize layout, int paneRowCount, double zoom);

struct superimpose_layer_result {
    superimpose_step_result alignment;
    superimpose_fit fit;
    bool Succeeded() const {
        return alignment.status == superimpose_status::Ok && fit.status == superimpose_status::Ok;
    }
};

// Alignment on the region's landmarks, fit and placement of the aligned tracings. A failed
// alignment changes nothing (and the fit carries its status); a failed fit leaves the tracings
// aligned where they are.
superimpose_layer_result SuperimposeLayerTracings(const std::vector<CurvedObjectInfo*>& tracings,
                                                  const superimpose_region_def& region, QSize layout,
                                                  int paneRowCount, double zoom);

// What the view makes of its Ricketts-5 flag and the last alignments' left-out progresses.
struct superimpose_plane_state {
    int paneRowCount = 1;
    std::array<bool, kSuperimposeRegionCount> visible{};
    std::vector<QString> messages; // one per region that may be shown and has left-out progresses
    // The messages as one text, a line per region: shown in one box.
    QString Message() const;
};
superimpose_plane_state
ApplySuperimposePlane(bool ricketts,
                      const std::array<std::vector<QString>, kSuperimposeRegionCount>& unsupported);
