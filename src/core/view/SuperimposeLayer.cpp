/*
 * Manages the per-region superimposition layers: it builds one layer per region, gives them point
 * file paths, loads or cuts each region's tracing from a progress's whole tracing and saves them
 * back. Alignment goes through SuperimposeAlign with the layer's tracings ordered by the dialog's
 * progress keys. SuperimposeLayer records which progresses were aligned, which were left out with
 * the landmarks they lack, and the fitted bounds; LayerShowsTracing, RefitLayer and
 * LayerLeftOutNote read these afterwards. SetLayerFilePaths must run before LoadSuperimposeLayers,
 * and SuperimposeLayer before RefitLayer, since each reads what the earlier one stored.
 */
#include "core/view/SuperimposeLayer.h"

#include "core/base/Lang.h"
#include "core/database/PatientProcess.h"
#include "core/platform/Format.h"
#include "core/pointfile/PointFileReader.h"
#include "core/pointfile/PointFileWriter.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

bool FileExists(const QString& path) {
    // An empty path is rejected before the file system is asked; a directory does not count.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool WriteRegionFile(CurvedObjectInfo* tracing, const QString& path, const PointFileViewRecord& record,
                     double zoom) {
    // True only for PointFileWritten; the tracing is written alone in its file.
    return SavePointFile({tracing}, path, record, zoom) == PointFileWritten;
}

} // namespace

std::vector<superimpose_layer_def> MakeSuperimposeLayers() {
    std::vector<superimpose_layer_def> layers;
    layers.reserve(kSuperimposeRegionCount);
    for (const superimpose_region_def& region : SuperimposeRegions()) {
        superimpose_layer_def layer;
        layer.region = region;
        // Only regions before kFirstRicketsRegion start visible.
        layer.visible = region.index < kFirstRicketsRegion;
        layers.push_back(std::move(layer));
    }
    return layers;
}

void SetLayerFilePaths(std::vector<superimpose_layer_def>& layers, const QString& prefix) {
    for (superimpose_layer_def& layer : layers)
        layer.filePath = prefix + layer.region.suffix;
}

QString RegionFilePrefix(const QString& stageFolder, const QString& imagePath) {
    // Cut at the last dot: folder "F/" and image "a.b.jpg" give "F/a.b"; an image path with no dot
    // adds nothing to the folder.
    const qsizetype dot = imagePath.lastIndexOf(QLatin1Char('.'));
    return stageFolder + (dot < 0 ? QString() : imagePath.left(dot));
}

bool LoadSuperimposeLayers(std::vector<superimpose_layer_def>& layers, CPatientProcess& progress,
                           IPointFileView* view, const PointFileViewRecord& record, double zoom,
                           int64_t saveTime, const free_tracings_fn& freeTracings) {
    // No layers to load into: failure, without a message.
    if (layers.empty())
        return false;
    // A copy carries the given save time into every region file written here.
    PointFileViewRecord written = record;
    written.saveTime = saveTime;

    // The whole tracing first: every region is cut from it, and nothing is added to any layer
    // until it is known to be usable.
    superimpose_layer_def& first = layers.front();
    std::list<CurvedObjectInfo*> whole;
    // The first layer's own file is preferred over the progress's point file.
    const QString source = FileExists(first.filePath) ? first.filePath : progress.GetPointFilePath();
    // Any return from LoadPointFile other than 1 counts as failure; whatever was read is freed
    // before the message.
    if (!FileExists(source) || progress.LoadPointFile(whole, source, view) != 1) {
        freeTracings(whole);
        LangMessageBoxStr(QStringLiteral("加载'%s'左窗口数据失败！"),
                          QStringLiteral("Failed to load the data of '%s' in the left window!"),
                          progress.ProcessName);
        return false;
    }
    if (whole.empty() || !whole.front()) {
        freeTracings(whole);
        LangMessageBoxStr(QStringLiteral("图像'%s'点数据为空，重叠失败！"),
                          QStringLiteral("Image '%s' point data is null, superimposition failed!"),
                          progress.GetImageFilePath());
        return false;
    }
    CurvedObjectInfo* full = whole.front();
    // The whole tracing takes the first layer's path, so later saves go to the region file, not
    // the progress's point file.
    full->SetFilePath(first.filePath);
    // Measure mode 2 is refused before any file is written.
    if (full->measureMode == 2) {
        freeTracings(whole);
        LangMessageBox(QStringLiteral("重叠不支持简单模式，请使用完整模式！"),
                       QStringLiteral("Superimposition doesn't support simple mode, please use full mode!"));
        return false;
    }
    // The derived points are added before the file is written and before regions are cut, so both
    // carry them.
    AddOcclusalPlanePoints(*full);
    AddXiPoint(*full);
    // The first layer's file is created only when absent; a failed write is ignored.
    if (!FileExists(first.filePath))
        WriteRegionFile(full, first.filePath, written, zoom);

    // Slot 0 holds the whole tracing; tracings are added to layers only after all slots are
    // filled.
    std::vector<CurvedObjectInfo*> regionTracings(layers.size(), nullptr);
    regionTracings[0] = full;
    for (size_t i = 1; i < layers.size(); ++i) {
        superimpose_layer_def& layer = layers[i];
        std::list<CurvedObjectInfo*> read;
        if (FileExists(layer.filePath)) {
            // A region file that fails to load leaves its slot null and the other regions go on;
            // the load still returns true.
            if (progress.LoadPointFile(read, layer.filePath, view) != 1 || read.empty() || !read.front()) {
                freeTracings(read);
                LangMessageBoxStr(QStringLiteral("加载'%s'数据失败！"),
                                  QStringLiteral("Failed to load the data of '%s'!"), progress.ProcessName);
                continue;
            }
            read.front()->SetFilePath(layer.filePath);
            regionTracings[i] = read.front();
            continue;
        }
        // Without a file the region is cut from the whole tracing by region index and written at
        // once, so a later load reads it.
        auto* region = new CurvedObjectInfo(MakeRegionTracing(*full, layer.region.index));
        region->SetFilePath(layer.filePath);
        regionTracings[i] = region;
        WriteRegionFile(region, layer.filePath, written, zoom);
    }
    // A null slot adds nothing, so that layer lacks this progress.
    for (size_t i = 0; i < layers.size(); ++i)
        if (regionTracings[i])
            layers[i].pointSets.push_back(regionTracings[i]);
    return true;
}

bool SaveLayerPointFiles(const std::vector<superimpose_layer_def>& layers, const PointFileViewRecord& record,
                         double zoom) {
    // Hidden layers are skipped; after a failed write the rest are still tried, and the result is
    // false if any failed.
    bool all = true;
    for (const superimpose_layer_def& layer : layers) {
        if (!layer.visible)
            continue;
        for (CurvedObjectInfo* tracing : layer.pointSets)
            if (tracing && !WriteRegionFile(tracing, tracing->filePath, record, zoom))
                all = false;
    }
    return all;
}

superimpose_layer_def* LayerAtPoint(std::vector<superimpose_layer_def>& layers, QPoint point) {
    // Where panes overlap, the first layer in order holding the point wins.
    for (superimpose_layer_def& layer : layers)
        if (layer.pane.contains(point))
            return &layer;
    return nullptr;
}

std::vector<CurvedObjectInfo*> LayerTracingsInOrder(const superimpose_layer_def& layer,
                                                    const std::vector<int>& progressKeys) {
    std::vector<CurvedObjectInfo*> ordered;
    // For each key in order, the tracing FindPointSetByOwner finds; tracings no key finds are
    // omitted.
    for (int key : progressKeys)
        if (CurvedObjectInfo* tracing = FindPointSetByOwner(layer.pointSets, key))
            ordered.push_back(tracing);
    return ordered;
}

void ReorderLayerTracings(superimpose_layer_def& layer, const std::vector<int>& progressKeys) {
    // reorder serves as scratch and is left empty.
    layer.reorder.clear();
    for (CurvedObjectInfo* tracing : LayerTracingsInOrder(layer, progressKeys))
        layer.reorder.push_back(tracing);
    // Tracings no key finds follow in their former order, so none is dropped.
    for (CurvedObjectInfo* tracing : layer.pointSets)
        if (std::find(layer.reorder.begin(), layer.reorder.end(), tracing) == layer.reorder.end())
            layer.reorder.push_back(tracing);
    layer.pointSets.swap(layer.reorder);
    layer.reorder.clear();
}

namespace {

// The region's plane landmarks the tracing does not have, in plane order.
std::vector<int> LackedPlaneLandmarks(const CurvedObjectInfo& tracing, const superimpose_region_def& region) {
    std::vector<int> lacked;
    for (int landmark : {region.translationLandmark, region.rotationLandmark})
        if (!FindLandmarkPoint(tracing, landmark))
            lacked.push_back(landmark);
    return lacked;
}

// What a pane says of the progresses its alignment left out: each with the plane landmarks it
// lacks, and whether the pane draws the others or is hidden.
constexpr CLangText kLeftOutShown{"重叠平面'%s'未画出以下进展：%s。",
                                  "Superimposition plane '%s' leaves out progresses: %s."};
constexpr CLangText kLeftOutHidden{"重叠平面'%s'已隐藏：%s。", "Superimposition plane '%s' is hidden: %s."};
constexpr CLangText kProgressLacks{"%s缺少%s", "%s lacks %s"};
constexpr CLangText kProgressCoincides{"%s的%s重合", "%s has %s on one point"};
constexpr CLangText kAnd{"和", " and "};
constexpr CLangText kItemSeparator{"；", "; "};

// The placed union of a fit that succeeded.
void TakeFit(superimpose_layer_def& layer, const superimpose_fit& fit) {
    // On failure fitted is cleared but bounds keep their last value; on success the union is moved
    // by the offset and rounded out to whole pixels.
    layer.fitted = fit.status == superimpose_status::Ok;
    if (layer.fitted)
        layer.bounds = fit.bounds.translated(fit.dx, fit.dy).toAlignedRect();
}

} // namespace

superimpose_step_result ScaleLayerToCommonRuler(superimpose_layer_def& layer,
                                                const std::vector<int>& progressKeys, double zoom) {
    const std::vector<CurvedObjectInfo*> tracings = LayerTracingsInOrder(layer, progressKeys);
    superimpose_step_result result;
    // A single tracing has nothing to scale to: TooFewTracings, yet it is its own reference and
    // aligned tracing. An empty list reaches ScaleToCommonRuler, which gives TooFewTracings with
    // no reference.
    if (tracings.size() == 1) {
        result.status = superimpose_status::TooFewTracings;
        result.reference = tracings.front();
        result.aligned = tracings;
    } else {
        result = ScaleToCommonRuler(tracings, zoom);
    }
    // Not at the common scale: not shown.
    for (CurvedObjectInfo* t : result.leftOut) {
        t->visible = false;
        t->selected = false;
    }
    // A degenerate reference is not selected; only Ok or TooFewTracings with a reference selects
    // it.
    const bool based =
        result.status == superimpose_status::Ok || result.status == superimpose_status::TooFewTracings;
    if (based && result.reference)
        result.reference->selected = true;
    return result;
}

superimpose_layer_result SuperimposeLayer(superimpose_layer_def& layer, const std::vector<int>& progressKeys,
                                          QSize layout, int paneRowCount, double zoom) {
    // All recorded state is reset and the pane recomputed first, so an empty or failed run keeps
    // nothing from an earlier one.
    layer.unsupported.clear();
    layer.lacking.clear();
    layer.aligned.clear();
    layer.fitted = false;
    layer.pane = SuperimposePane(layer.region, layout, paneRowCount);
    const std::vector<CurvedObjectInfo*> tracings = LayerTracingsInOrder(layer, progressKeys);
    superimpose_layer_result result;
    // Preset so that an empty layer reports no fit.
    result.fit.status = superimpose_status::TooFewTracings;
    if (tracings.size() == 1) {
        CurvedObjectInfo* only = tracings.front();
        result.alignment.status = superimpose_status::TooFewTracings;
        // A lone tracing is fitted only if it has both plane landmarks; whether they coincide is
        // not checked.
        if (LackedPlaneLandmarks(*only, layer.region).empty()) {
            result.alignment.aligned.push_back(only);
            result.fit = FitAndPlace(tracings, layer.region, layout, paneRowCount, zoom);
        } else {
            result.alignment.leftOut.push_back(only);
        }
    } else if (!tracings.empty()) {
        result = SuperimposeLayerTracings(tracings, layer.region, layout, paneRowCount, zoom);
    }
    // Name and lacked landmarks are stored at the same position; an empty lack list means both
    // landmarks are present but coincide.
    for (const CurvedObjectInfo* t : result.alignment.leftOut) {
        layer.unsupported.push_back(t->progressName);
        layer.lacking.push_back(LackedPlaneLandmarks(*t, layer.region));
    }
    // A failed alignment moved nothing: no tracing of it is in the pane.
    const bool planeFound = result.alignment.status == superimpose_status::Ok ||
                            result.alignment.status == superimpose_status::TooFewTracings;
    // aligned holds progress indexes, which RefitLayer and LayerShowsTracing compare with each
    // tracing's progressIndex.
    if (planeFound)
        for (const CurvedObjectInfo* t : result.alignment.aligned)
            layer.aligned.push_back(t->progressIndex);
    TakeFit(layer, result.fit);
    return result;
}

void RefitLayer(superimpose_layer_def& layer, QSize layout, int paneRowCount, double zoom) {
    std::vector<CurvedObjectInfo*> tracings;
    for (CurvedObjectInfo* t : layer.pointSets)
        if (t &&
            std::find(layer.aligned.begin(), layer.aligned.end(), t->progressIndex) != layer.aligned.end())
            tracings.push_back(t);
    // No tracing left from the last alignment: pane and fit stay as they were.
    if (tracings.empty())
        return;
    layer.pane = SuperimposePane(layer.region, layout, paneRowCount);
    TakeFit(layer, FitAndPlace(tracings, layer.region, layout, paneRowCount, zoom));
}

bool LayerShowsTracing(const superimpose_layer_def& layer, const CurvedObjectInfo& tracing) {
    // Shown only when the last fit succeeded and the tracing's progress was aligned.
    return layer.fitted && std::find(layer.aligned.begin(), layer.aligned.end(), tracing.progressIndex) !=
                               layer.aligned.end();
}

QString LayerLeftOutNote(const superimpose_layer_def& layer,
                         const std::function<QString(int)>& landmarkName) {
    if (layer.unsupported.empty())
        return QString();
    // The landmarks this program derives are not in the engine's catalogue.
    const auto name = [&](int index) {
        // A null callback or an empty name falls back to fixed names for the derived landmarks;
        // any other empty name appears as ''.
        QString text = landmarkName ? landmarkName(index) : QString();
        if (text.isEmpty() && index == kXiLandmark)
            text = QStringLiteral("Xi");
        else if (text.isEmpty() && index == kOccUpperLandmark)
            text = QStringLiteral("OP_U");
        else if (text.isEmpty() && index == kOccLowerLandmark)
            text = QStringLiteral("OP_L");
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    };
    const std::vector<int> plane{layer.region.translationLandmark, layer.region.rotationLandmark};
    QStringList items;
    for (size_t i = 0; i < layer.unsupported.size(); ++i) {
        // Left out with both landmarks: they lie on one point. Without a record: what the plane needs.
        const bool recorded = i < layer.lacking.size();
        const bool coincide = recorded && layer.lacking[i].empty();
        QStringList names;
        for (int landmark : recorded && !coincide ? layer.lacking[i] : plane)
            names << name(landmark);
        items << FormatText(LangStr(coincide ? kProgressCoincides : kProgressLacks),
                            {Arg(layer.unsupported[i]), Arg(names.join(LangStr(kAnd)))});
    }
    // The hidden wording is used when the layer is not visible.
    return FormatText(LangStr(layer.visible ? kLeftOutShown : kLeftOutHidden),
                      {Arg(layer.region.name), Arg(items.join(LangStr(kItemSeparator)))});
}
