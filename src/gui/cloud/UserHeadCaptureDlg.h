// The modal dialog in which the user cuts a square head picture out of a picture file: the picture
// shrunk to fit, a red dashed frame that follows the mouse, the wheel for its size, a double click
// to save the cut-out as the temporary head picture, Escape to leave without saving.
#pragma once

#include "core/cloud/HeadPicture.h"

#include <QDialog>
#include <QPoint>

class CUserHeadCaptureDlg : public QDialog {
    Q_OBJECT
public:
    CUserHeadCaptureDlg(const QString& path, QWidget* parent = nullptr);

    const CHeadCropFrame& CropFrame() const { return m_crop; }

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

    QString m_path;
    CHeadCropFrame m_crop;
    QPoint m_mouse;
    bool m_bMouseSeen = false; // nothing is drawn until the mouse first moves
};
