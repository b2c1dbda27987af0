// The modal dialog in which the user cuts a square head picture out of a picture file: a line
// that says what to do, the picture shrunk to fit, a red dashed frame that follows the mouse, the
// wheel for its size, a double click to save the cut-out as the temporary head picture, Escape to
// leave without saving.
#pragma once

#include "core/cloud/HeadPicture.h"

#include <QDialog>
#include <QPoint>

class CUserHeadCaptureDlg : public QDialog {
    Q_OBJECT
public:
    CUserHeadCaptureDlg(const QString& path, QWidget* parent = nullptr);

    const CHeadCropFrame& CropFrame() const { return m_crop; }
    // The band at the top that holds the hint; the picture's area lies below it.
    int HintHeight() const;
    QString HintText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The picture's place and the frame's from the last mouse position; the picture is read from
    // its file each time, never kept.
    void UpdateFrame();
    // The picture's area in its own coordinates, and a client point in them.
    QSize AreaSize() const;
    QPoint ToArea(const QPoint& client) const;

    QString m_path;
    CHeadCropFrame m_crop;
    QPoint m_mouse;            // in the area's coordinates
    bool m_bMouseSeen = false; // no frame until the mouse first moves over the picture
};
