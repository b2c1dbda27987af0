// The round button at the ribbon's top left. It shows its picture and lights up under the pointer;
// clicks and double clicks on it do nothing (no application menu, no closing of the window).
#pragma once

#include <QImage>
#include <QToolButton>

class CMyRibbonApplicationButton : public QToolButton {
    Q_OBJECT

public:
    explicit CMyRibbonApplicationButton(QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    void SetImageSize(const QSize& size);
    const QImage& GetImage() const { return m_image; }

    void OnLButtonDown(const QPoint& point);
    void OnLButtonDblClk(const QPoint& point);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
