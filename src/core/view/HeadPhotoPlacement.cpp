// Placement steps of the merged head photo.
#include "core/view/HeadPhotoPlacement.h"

#include "core/tracing/CurvedObjectInfo.h"
#include "core/tracing/Geometry.h"
#include "core/tracing/RotationAngles.h"

#include <QImageReader>
#include <QStringList>

#include <cmath>

namespace {

// Sets the rectangle's size to the photo's size times placement.scale and puts its corner at
// `topLeft`; every step ends here, so the rectangle and the scale stay in step. For example, an
// 800 x 600 photo at scale 0.5 gives a 400 x 300 rectangle.
void FitRect(head_photo_placement& placement, QSizeF photoSize, QPointF topLeft) {
    placement.rect =
        QRectF(topLeft, QSizeF(photoSize.width() * placement.scale, photoSize.height() * placement.scale));
}

// Direction of a vector in degrees, clockwise on screen (y down), like the drawing's rotation.
double ScreenAngle(CZevraPoint from, CZevraPoint to) {
    return RadiansToDegrees(std::atan2(to.y - from.y, to.x - from.x));
}

} // namespace

bool IsHeadPhotoMarkSet(CZevraPoint mark) {
    // Only the sentinel (-100, -100) counts as unset, so a mark placed exactly on that point reads
    // as unset too.
    return !(mark == kUnsetHeadPhotoMark);
}

void PlaceLoadedHeadPhoto(head_photo_placement& placement, QSizeF photoSize, double scale) {
    placement.scale = scale;
    // The angle returns to 0 and the corner goes to the origin, but any marks already set keep
    // their coordinates.
    placement.angle = 0.0;
    FitRect(placement, photoSize, QPointF(0, 0));
}

void MoveHeadPhoto(head_photo_placement& placement, QSizeF photoSize, double dx, double dy) {
    // Unset marks are not moved, so they stay equal to the sentinel; a sentinel moved by (5, 5)
    // would read as a set mark.
    if (IsHeadPhotoMarkSet(placement.glabella))
        placement.glabella = CZevraPoint(placement.glabella.x + dx, placement.glabella.y + dy);
    if (IsHeadPhotoMarkSet(placement.menton))
        placement.menton = CZevraPoint(placement.menton.x + dx, placement.menton.y + dy);
    FitRect(placement, photoSize, placement.rect.topLeft() + QPointF(dx, dy));
}

void SetHeadPhotoTranslation(head_photo_placement& placement, QSizeF photoSize, CZevraPoint target) {
    const CZevraPoint g = placement.glabella;
    MoveHeadPhoto(placement, photoSize, target.x - g.x, target.y - g.y);
    placement.glabella = target;
}

void SetHeadPhotoRotation(head_photo_placement& placement, QSizeF photoSize, CZevraPoint target) {
    const CZevraPoint g = placement.glabella;
    const CZevraPoint m0 = placement.menton;
    // The menton is stored before the checks, so the early return still records the click.
    placement.menton = target;
    const double before = Distance(g, m0);
    // The negated comparisons also reject NaN. A zero distance leaves the scale, angle and
    // rectangle unchanged.
    if (!(before > 0) || !(Distance(g, target) > 0))
        return;
    // The ratio of the new glabella-menton distance to the old one; for example, 100 before and
    // 120 after gives k = 1.2, and the scale grows by that factor.
    const double k = Distance(g, target) / before;
    placement.scale *= k;
    // atan2 keeps full precision near the vertical, where the glabella-menton line of a profile
    // usually runs.
    placement.angle = NormalizeAngle360(ScreenAngle(g, target) - ScreenAngle(g, m0) + placement.angle);
    const QPointF corner = placement.rect.topLeft();
    // The corner is scaled about the glabella by k, so the photo point under the glabella stays
    // there. For example, g = (100, 100), corner (0, 0) and k = 2 give a corner of (-100, -100).
    // The turn is not applied to the rectangle; HeadPhotoTransform applies it.
    FitRect(placement, photoSize, QPointF(g.x - (g.x - corner.x()) * k, g.y - (g.y - corner.y()) * k));
}

void ScaleHeadPhotoPlacement(head_photo_placement& placement, QSizeF photoSize, double factor) {
    // A non-positive, NaN or unit factor leaves the placement untouched.
    if (!(factor > 0) || factor == 1.0)
        return;
    const auto scaled = [factor](CZevraPoint p) {
        return IsHeadPhotoMarkSet(p) ? CZevraPoint(p.x * factor, p.y * factor) : p;
    };
    placement.glabella = scaled(placement.glabella);
    placement.menton = scaled(placement.menton);
    placement.scale *= factor;
    // The corner and the scale are multiplied by the same factor, and FitRect rebuilds the size
    // from the new scale.
    FitRect(placement, photoSize, placement.rect.topLeft() * factor);
}

QTransform HeadPhotoTransform(const head_photo_placement& placement, QSizeF photoSize) {
    // Built from its terms rather than by composing steps, which loses digits at larger angles.
    const double sx = photoSize.width() > 0 ? placement.rect.width() / photoSize.width() : 1.0;
    const double sy = photoSize.height() > 0 ? placement.rect.height() / photoSize.height() : 1.0;
    double c = 1.0, s = 0.0;
    CZevraPoint g(0, 0);
    // The turn is applied only with a set glabella and a non-zero angle; otherwise c = 1, s = 0
    // and g is the origin, which leaves a plain scale plus offset.
    if (IsHeadPhotoMarkSet(placement.glabella) && placement.angle != 0.0) {
        const double radians = DegreesToRadians(placement.angle);
        c = std::cos(radians);
        s = std::sin(radians);
        g = placement.glabella;
    }
    // p' = G + R * (corner + S * u - G), R turning clockwise on screen.
    const double ox = placement.rect.left() - g.x;
    const double oy = placement.rect.top() - g.y;
    // QTransform maps (u, v) to (m11 u + m21 v + dx, m12 u + m22 v + dy). At angle 0 this gives
    // (left + sx u, top + sy v).
    return QTransform(c * sx, s * sx, -s * sy, c * sy, g.x + c * ox - s * oy, g.y + s * ox + c * oy);
}

QImage ReadHeadPhoto(const QString& path, QString* reasonEn, QString* reasonCn) {
    QImageReader reader(path);
    // Makes the reader apply the orientation stored in the file, so that width and height are
    // those of the picture as it is meant to be shown.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        // "No pixels" is reported only when the reader gave UnknownError or an empty size and can
        // still read the file; every other failure is reported as unreadable.
        const bool empty = reader.error() == QImageReader::UnknownError || reader.size().isEmpty();
        if (reasonEn)
            *reasonEn = empty && reader.canRead() ? QStringLiteral("The head picture has no pixels.")
                                                  : QStringLiteral("The head picture can not be read.");
        if (reasonCn)
            *reasonCn = empty && reader.canRead() ? QStringLiteral("头像图片没有像素。")
                                                  : QStringLiteral("无法读取头像图片。");
        return QImage();
    }
    return image;
}

QString MissingMergeLandmarks(CurvedObjectInfo* tracing) {
    QStringList missing;
    // Without a tracing, both names are listed.
    if (!tracing || !tracing->FindPointByIndex(kMergeGlabellaLandmark))
        missing << QStringLiteral("S.T. Glabella");
    if (!tracing || !tracing->FindPointByIndex(kMergeMentonLandmark))
        missing << QStringLiteral("Soft Tissue Menton");
    // Gives an empty text when both landmarks are present, and "S.T. Glabella, Soft Tissue Menton"
    // when both are missing.
    return missing.join(QStringLiteral(", "));
}
