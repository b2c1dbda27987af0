// Where the head photo of a merge lies over the X-ray: its rectangle, scale, angle and the two
// soft-tissue marks, and the steps that move, turn and scale it so that its marks meet the
// X-ray's. Kept apart from the view so that the placement can be checked without a window.
#pragma once

#include "core/base/LangText.h"
#include "core/tracing/ZevraPoint.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

class CurvedObjectInfo;

// The tracing's landmarks the photo's marks are placed on: the soft-tissue glabella and menton.
inline constexpr int kMergeGlabellaLandmark = 9;
inline constexpr int kMergeMentonLandmark = 22;
// Shown when the second mark is placed on a tracing without them; the argument names the missing.
inline constexpr CLangText kMergeNeedsLandmarks{
    "头像合并需要描迹上的标志点'S.T. Glabella'（软组织眉间点）和'Soft Tissue Menton'（软组织颏下点），"
    "缺少：%s",
    "The merge needs the landmarks 'S.T. Glabella' and 'Soft Tissue Menton' in the tracing; missing: %s"};
// The names of those two landmarks the tracing lacks (both without a tracing), joined with ", ";
// empty when it has both.
QString MissingMergeLandmarks(CurvedObjectInfo* tracing);

// A mark that has not been clicked yet.
inline const CZevraPoint kUnsetHeadPhotoMark(-100, -100);

// The photo's placement in the X-ray's frame (the view's logical coordinates before the view's
// own rotation). The rectangle is where the unrotated photo is drawn; it is kept in fractions of a
// pixel so that the photo point under a mark stays under it through every step.
struct head_photo_placement {
    QRectF rect;
    double scale = 1.0;
    double angle = 0.0; // degrees, clockwise on screen, about the glabella mark
    CZevraPoint glabella = kUnsetHeadPhotoMark;
    CZevraPoint menton = kUnsetHeadPhotoMark;
};

bool IsHeadPhotoMarkSet(CZevraPoint mark);

// A freshly loaded photo at `scale`: at the origin, unturned; the marks stay as they are.
void PlaceLoadedHeadPhoto(head_photo_placement& placement, QSizeF photoSize, double scale);

// Moves the photo and both marks by (dx, dy).
void MoveHeadPhoto(head_photo_placement& placement, QSizeF photoSize, double dx, double dy);

// Moves the photo so that its glabella mark lies on `target`.
void SetHeadPhotoTranslation(head_photo_placement& placement, QSizeF photoSize, CZevraPoint target);

// Turns and scales the photo about its glabella mark so that its menton mark lies on `target`.
// Marks that coincide give no ratio: only the menton mark moves, the photo keeps its size.
void SetHeadPhotoRotation(head_photo_placement& placement, QSizeF photoSize, CZevraPoint target);

// Every coordinate of the placement times `factor` (the view's zoom changed by that factor).
void ScaleHeadPhotoPlacement(head_photo_placement& placement, QSizeF photoSize, double factor);

// Photo pixel coordinates to the X-ray's frame: into the rectangle, then turned about the
// glabella mark.
QTransform HeadPhotoTransform(const head_photo_placement& placement, QSizeF photoSize);

// Reads the photo file. An unreadable file or a picture without pixels gives a null image and
// the English and Chinese texts of the reason.
QImage ReadHeadPhoto(const QString& path, QString* reasonEn, QString* reasonCn);
