// A frame that shows a picture made elsewhere (reference pictures and magnifier of the landmark
// window): whoever draws into it renders a picture of its size and hands it over.
#pragma once

#include <QImage>
#include <QWidget>

class CPictureFrame : public QWidget {
    Q_OBJECT

public:
    explicit CPictureFrame(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
