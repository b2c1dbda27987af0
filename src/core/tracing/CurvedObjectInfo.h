// The tracing of one image: drawing settings, the ordered contours, the translation and rotation
// points of its transforms, and the measurement results by analysis method.
#pragma once

#include "core/platform/ColorRef.h"
#include "core/tracing/AnchorPoint.h"
#include "core/tracing/CurvedObject.h"
#include "core/tracing/DrivePointMove.h"
#include "core/tracing/MethodResult.h"
#include "core/tracing/ZevraPoint.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <list>
#include <vector>

// Drawing slots of `colors` and `widths`.
enum DrawSlot : int { SlotMarkers = 0, SlotDrivenPoints = 1, SlotHandles = 2, SlotLines = 3 };

class CurvedObjectInfo {
public:
    CurvedObjectInfo();

    // Default colours and widths, scale 1, ruler length 20 mm, rotation factor 1.
    void InitSettings();

    // Appends a one-point contour (kind 0) holding a landmark (type 4) at the position.
    void AddLandmark(CZevraPoint position, int landmarkIndex, const QString& name, int groupBits);
    // Gives the first point with that landmark index the type (16 and 8 also move the tracing's
    // translation or rotation point there). Without such a point the tracing is hidden and null
    // is returned.
    AnchorPoint* SetPointType(int landmarkIndex, int pointType);
    // Points of that type become landmarks (4) in `landmarks` and anchors (1) in `points`.
    void ResetPointTypes(int pointType);
    void Clear();

    // Takes the handles' positions and every point's relative record about the translation point.
    void UpdateDrive();
    // Takes every point's polar record for the view's zoom (factor scale / zoom); a zero zoom
    // leaves the records as they are.
    void SetScale(double zoom);
    // Bounds of the anatomical points: left(), top(), right(), bottom() hold the four values;
    // (65535, 65535, 0, 0) when there are none.
    QRect GetBounds() const;

    AnchorPoint* FindFirstType8Point();
    AnchorPoint* FindFirstType16Point();
    // The first open curve of landmark 6 (Sella), or null.
    CurvedObject* FindSellaContour();
    // The tables of the first method result of that name, or null.
    std::vector<sample_result_desc>* FindMethodResults(const QString& methodName);

    // The table the result dialog shows for this tracing, kept as a position in `results` so that
    // it can never point into freed storage; null when unset or when the results changed under it.
    void SetCurrentTable(const sample_result_desc* table);
    sample_result_desc* CurrentTable();

    // Every driven point (hit kind 2) of the other contours at the click: the contour's dragType
    // becomes 2 and {its dragIndex, the contour} is appended.
    void CollectDrivenPointsAt(CZevraPoint click, const CurvedObject* skip,
                               std::vector<drive_point_link>& out);
    // Lookups among the contours whose modeMask holds every bit of mode (0: the tracing's
    // measureMode): points of types 1, 2, 4, 8, 16, then the landmarks of their teeth.
    AnchorPoint* FindPointByIndex(int landmarkIndex, int mode = 0);
    AnchorPoint* FindPointByName(const QString& name, int mode = 0);

    void SetTransformPoints(CZevraPoint translation, CZevraPoint rotation);
    // Moves every point by p - translationPoint; the rotation point moves along.
    void Translate(CZevraPoint p);
    // Turns every point about the translation point from its relative record, by the angle between
    // the rotation point and q, and with withScale also scales by their distance ratio.
    void Rotate(CZevraPoint q, bool withScale);
    // Places every point from its polar record at the zoom (factor zoom / scale).
    void Zoom(double zoom);

    // Slot 0, 1 or 2; any larger slot sets slot 3.
    void SetColorSetting(unsigned slot, CColorRef colour);
    // The opaque colour and the width of slot 0, 1 or 2; any larger slot reads slot 3.
    void GetColorSetting(unsigned slot, QColor& colour, int& width) const;
    // Levels 1..3 give widths (level, level, level + 1, level); any other (3, 3, 4, level).
    void SetLineWidthLevel(int slot, int level);

    QString name; // the analysis method's name
    std::array<CColorRef, 4> colors;
    std::array<int, 4> widths{};
    // Carried through the point file: the width and height of the image digitized.
    std::array<int32_t, 2> spareWords{};
    double scale = 1.0; // zoom to which the polar records refer
    double rulerLength = 20.0;
    std::list<CurvedObject> objects; // in drawing order; a list, so contour pointers stay valid
    QString fileName;
    QString filePath;
    // The point file the tracing lives in: its full path, and its name.
    void SetFilePath(const QString& path);
    int progressIndex = 0;
    QString progressName;
    bool visible = true;   // drawn only while set; loaded and shown in a superimposition
    bool selected = false; // the base layer of a superimposition
    int measureMode = 1;
    CZevraPoint translationPoint;
    CZevraPoint rotationPoint;
    double rotateScale = 1.0; // factor of the last rotation with scaling
    std::vector<ceph_method_result> results;

private:
    int m_currentMethod = -1;
    int m_currentTable = -1;
};
