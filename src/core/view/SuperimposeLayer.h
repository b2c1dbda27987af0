// The layers of the superimposition view, one per reference region: the tracings of the progresses
// drawn over that region, with where they were fitted and which progresses could not be aligned;
// and the region files that keep each progress's tracing of a region on disk between openings.
#pragma once

#include "core/pointfile/PointFileFormat.h"
#include "core/view/SuperimposeAlign.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

class CPatientProcess;
class CurvedObjectInfo;
class IPointFileView;

struct superimpose_layer_def {
    superimpose_region_def region;          // own copy: the dialog may change layer 0's landmarks
    bool visible = false;                   // drawn, saved and exported
    std::list<CurvedObjectInfo*> pointSets; // one per progress, in the dialog's row order; owned
    std::list<CurvedObjectInfo*> reorder;   // scratch while the rows are reordered
    QRect bounds;                           // union of the tracings after the last pane fit
    QRect pane;                             // the pane in view coordinates, for hit testing
    QString filePath;                       // region file of the progress being loaded
    std::vector<QString> unsupported;       // progresses the last alignment left out
    std::vector<std::vector<int>> lacking;  // for each of them, the plane landmarks it lacks
    // Owner keys of the tracings the last alignment brought onto the region's plane, and whether
    // the last fit placed them in the pane. Only those are drawn: the others lie where they were,
    // over another pane.
    std::vector<int> aligned;
    bool fitted = false;
};

// Whether the layer's pane shows the tracing: aligned on the plane and placed by the last fit.
bool LayerShowsTracing(const superimpose_layer_def& layer, const CurvedObjectInfo& tracing);

// What a pane says when its alignment left progresses out: the plane, each progress it left out
// with the plane landmarks (named by `landmarkName`) that progress lacks, and whether the pane
// draws the other progresses or is hidden. Empty when none was left out.
QString LayerLeftOutNote(const superimpose_layer_def& layer, const std::function<QString(int)>& landmarkName);

// The eight layers in table order; the standard three visible.
std::vector<superimpose_layer_def> MakeSuperimposeLayers();

// Each layer's file path: the prefix followed by its region's suffix.
void SetLayerFilePaths(std::vector<superimpose_layer_def>& layers, const QString& prefix);

// The prefix of a progress's region files: its superimposition folder followed by the image file
// name up to its last "." (all of it cut away without one).
QString RegionFilePrefix(const QString& stageFolder, const QString& imagePath);

// What loading needs of the view beyond reading: freeing tracings it may already point to.
using free_tracings_fn = std::function<void(std::list<CurvedObjectInfo*>&)>;

// Adds one tracing of the progress to every layer, reading each layer's region file when it
// exists and otherwise deriving it from the whole tracing and writing it (at `saveTime`, seconds
// since 1970). False, with a message and no tracing added anywhere, when the progress cannot be
// superimposed at all; a region file that cannot be read only costs that layer its tracing.
bool LoadSuperimposeLayers(std::vector<superimpose_layer_def>& layers, CPatientProcess& progress,
                           IPointFileView* view, const PointFileViewRecord& record, double zoom,
                           int64_t saveTime, const free_tracings_fn& freeTracings);

// Writes the region file of every tracing of every visible layer; false when any write failed
// (its message is shown by the writer, and the file left as it was).
bool SaveLayerPointFiles(const std::vector<superimpose_layer_def>& layers, const PointFileViewRecord& record,
                         double zoom);

// The first layer in table order whose pane contains the point, visible or not; null for none.
superimpose_layer_def* LayerAtPoint(std::vector<superimpose_layer_def>& layers, QPoint point);

// The layer's tracings in the order of the progress keys given; each key's first tracing, when
// the layer has one.
std::vector<CurvedObjectInfo*> LayerTracingsInOrder(const superimpose_layer_def& layer,
                                                    const std::vector<int>& progressKeys);
// Puts the layer's tracings in the order of the progress keys: each key's first tracing, then
// any tracing no key names, in the order it had (none is lost).
void ReorderLayerTracings(superimpose_layer_def& layer, const std::vector<int>& progressKeys);

// The ruler step of one layer, its tracings taken in the order of the progress keys: every tracing
// brought to the first usable one's pixels per millimetre. Those left out are hidden and lose the
// base flag; the reference becomes the base. A tracing alone is its own reference (TooFewTracings,
// nothing moved, itself the one scaled).
superimpose_step_result ScaleLayerToCommonRuler(superimpose_layer_def& layer,
                                                const std::vector<int>& progressKeys, double zoom);
// The layer's tracings, in the order of the progress keys, aligned on its region's plane, fitted and
// placed in its pane; the layer records its pane, the placed bounds and the progresses left out. A
// tracing alone has nothing to align with and is only fitted into the pane.
superimpose_layer_result SuperimposeLayer(superimpose_layer_def& layer, const std::vector<int>& progressKeys,
                                          QSize layout, int paneRowCount, double zoom);
// Fits the layer's aligned tracings (those the last alignment did not leave out) into its pane again
// as they lie, for panes that changed size.
void RefitLayer(superimpose_layer_def& layer, QSize layout, int paneRowCount, double zoom);
