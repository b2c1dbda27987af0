// A tooth template: a tooth picture scaled, turned and placed on three landmarks, with the ten
// template points from which it is drawn, dragged and fitted again.
#pragma once

#include "core/platform/ColorRef.h"
#include "core/tracing/AnchorPoint.h"
#include "core/tracing/ZevraPoint.h"

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <array>

class CurvedObjectInfo;
class QPainter;

enum ToothKind : int {
    ToothUpperMolar = 0,
    ToothLowerMolar = 1,
    ToothUpperIncisor = 2,
    ToothLowerIncisor = 3
};

// One landmark a template is fitted on.
struct tooth_landmark {
    CZevraPoint pt;
    int index = 0;
    QString key;
};

// View kinds that choose the picture family.
enum ToothViewKind : int { ToothViewImage = 0, ToothViewSuperimposition = 1, ToothViewMerge = 2 };

// The points of the occlusal line, gathered from the teeth of one tracing as they are drawn: the
// occlusal landmark of each first molar and the tip of each central incisor, by tooth kind.
struct occlusal_points {
    std::array<CZevraPoint, 4> pt{};
    std::array<bool, 4> found{};

    bool IsComplete() const;
    // The red line through the midpoint of the molar points and that of the incisor points,
    // extended by 0.4 beyond the molars and 0.3 beyond the incisors; only when all four are known.
    void Draw(QPainter& g) const;
};

class CToothObj {
public:
    static constexpr int kPointCount = 10;

    // Name and landmark index of the tooth's landmark 1, 2 or 3 (template points [7], [8], [9]);
    // any other number gives the empty name and 0xFFFF.
    void GetTemplatePointNames(int landmark, QString& name, int& landmarkIndex) const;

    // Width, height and angle recomputed from template points [8] and [9] after a zoom; the
    // values are stored truncated toward zero and the unrounded angle is returned.
    double UpdateSize();

    // Places the template on three landmarks: all ten points, width, height, angle, kind and the
    // polar records (taken with `scale`). Kinds other than 0..3 only place the three landmarks.
    void Fit(const tooth_landmark& first, const tooth_landmark& second, const tooth_landmark& third,
             int toothKind, double scale);
    // Places the template again from moved landmark positions; names, indexes, types and records stay.
    void Refit(CZevraPoint first, CZevraPoint second, CZevraPoint third);

    void SetRelativeAll(CZevraPoint ref, double refLength);
    void SetPolarAll(double factor);

    // Picks the picture for the tracing colour, the view kind and the fill style, sets resourceId
    // and loads it; false (the old picture kept) when it cannot be loaded or the kind is not 0..3.
    bool LoadImage(CColorRef colour, int viewKind, int fillStyle);
    // The picture at its drawn size with its top left at template point [2], turned by `angle`
    // about template point [0]; the painter's transform is left as it was.
    void Draw(QPainter& g) const;
    // Filled circles: radius 4 in blue on the translation and rotation handles, the given radius
    // and colour on the three landmarks.
    void DrawHandles(QPainter& g, const QColor& colour, int radius) const;
    // Records this tooth's point of the occlusal line; an incisor also draws its axis from tip
    // through root to twice its length in red.
    void DrawOcclusalLine(QPainter& g, occlusal_points& occlusal) const;

    // Dragging the handles (returns at once without a tracing). The shift and the turn carry the
    // matching points of the incisor's neighbouring contours along; a landmark move fits again.
    void MoveTranslationPoint(CurvedObjectInfo* tracing, int mode, CZevraPoint p, bool firstStep,
                              double zoom);
    void MoveRotationPoint(CurvedObjectInfo* tracing, int mode, CZevraPoint p, bool firstStep, double zoom);
    void MoveFirstLandmark(CurvedObjectInfo* tracing, CZevraPoint p);
    void MoveSecondLandmark(CurvedObjectInfo* tracing, CZevraPoint p);
    void MoveThirdLandmark(CurvedObjectInfo* tracing, CZevraPoint p);

    // Pixel size of the picture: the loaded image's, else the size every picture of the kind has.
    QSizeF PictureSize() const;

    // Shared with every copy of the tooth (QImage is implicitly shared) and released with the last.
    QImage image;
    int resourceId = 0;
    // [0] translation point and drawing pivot, [1] rotation point before rotation, [2] top-left
    // corner of the unrotated picture, [3] first landmark turned back, [4] and [5] ends of the
    // tooth axis, [6] rotation point, [7] [8] [9] the tooth's three landmarks.
    std::array<AnchorPoint, kPointCount> points{};
    int width = 0;
    int height = 0;
    int angle = 0;
    int kind = ToothUpperMolar;

private:
    // The picture scaled and turned once as it was last drawn: a superimposition draws many
    // teeth, and smoothing and turning every picture on every paint costs more than the rest.
    mutable QImage m_drawn;
    mutable QSize m_drawnSize;
    mutable int m_drawnAngle = 0;
    mutable qint64 m_drawnSource = 0;

    // Everything the fitting derives from the three landmark positions.
    struct placement {
        double w = 0, h = 0, a = 0;
        CZevraPoint c, rotation;
        std::array<CZevraPoint, 6> template0to5;
    };
    bool Place(CZevraPoint p1, CZevraPoint p2, CZevraPoint p3, placement& out) const;
    void StoreSize(const placement& pl);
    // Fits again with one landmark moved (slot 7, 8 or 9 of `points`) and retakes the records.
    void MoveLandmark(CurvedObjectInfo* tracing, int slot, CZevraPoint p);
};
