// A tooth template: a tooth picture scaled, turned and placed on three landmarks, with the ten
// template points from which it is drawn, dragged and fitted again.
#pragma once

#include "curve/AnchorPoint.h"
#include "curve/ZevraPoint.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <array>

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
    // Everything the fitting derives from the three landmark positions.
    struct placement {
        double w = 0, h = 0, a = 0;
        CZevraPoint c, rotation;
        std::array<CZevraPoint, 6> template0to5;
    };
    bool Place(CZevraPoint p1, CZevraPoint p2, CZevraPoint p3, placement& out) const;
    void StoreSize(const placement& pl);
};
