// The account's head picture apart from any window: the picture shown (the user's "head.bmp", else
// the default picture), its place in a frame, the square crop frame of the capture dialog that
// follows the mouse and the wheel, the saved crop and its move into the user's folder.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// Side of the head picture frames, in pixels.
constexpr int kHeadFrameSide = 128;
// Resource id of the default head picture.
constexpr int kDefaultHeadPictureId = 574;

// The user's head picture, or the default picture when there is none or it cannot be read.
QImage LoadHeadPicture();
// Where a picture is drawn in a frame: at its top-left corner, shrunk to fit, never enlarged.
QRect HeadPictureRect(const QSize& picture, const QRect& frame);

// The crop frame of the capture dialog. Layout places the picture in the drawing area; PlaceFrame
// puts the frame around the mouse; Wheel makes the side larger or smaller.
class CHeadCropFrame {
public:
    static constexpr int kInitialSide = 128;
    static constexpr int kWheelStep = 64;

    // The picture shrunk to fit the area (never enlarged) and centred; clears the frame.
    void Layout(const QSize& area, const QSize& picture);
    // Places the frame when the mouse is over the shown picture; false (no frame) otherwise.
    bool PlaceFrame(const QPoint& mouse);
    // A negative delta makes the side one step smaller down to the initial side; any other makes
    // it one step larger while the larger frame still fits the shown picture.
    void Wheel(int delta);

    bool HasFrame() const { return m_bFrame; }
    QRect Shown() const { return m_shown; }
    QRect Frame() const { return m_frame; } // client pixels
    QRect Crop() const { return m_crop; }   // picture pixels
    int Side() const { return m_side; }
    double Scale() const { return m_scale; }

private:
    QRect m_shown;
    QRect m_frame;
    QRect m_crop;
    QSize m_picture;
    bool m_bFrame = false;
    int m_side = kInitialSide;
    double m_scale = 1.0;
};

// Cuts `crop` out of the picture file and writes it as a BMP file at `target`, replacing any file
// there only once the new one is complete. 0 on success, else a status for the message.
unsigned SaveHeadCrop(const QString& source, const QRect& crop, const QString& target);
// The capture's save with its message: "Failed to save head image in '%s' file!" on failure.
bool SaveCapturedHeadPicture(const QString& source, const QRect& crop);
// Moves a captured picture (the login folder's temporary "head.bmp") into the signed-in user's
// folder; nothing when there is no captured picture or no user folder.
void StoreCapturedHeadPicture();
