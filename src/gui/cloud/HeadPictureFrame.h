// The 128 x 128 frame that shows the signed-in account's head picture (or the default one), read
// from its file at every painting. The account panel and the profile dialog each hold one.
#pragma once

#include <QFrame>

class CHeadPictureFrame : public QFrame {
    Q_OBJECT
public:
    explicit CHeadPictureFrame(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
