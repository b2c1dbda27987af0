// A drop-down list of the named colours: each item shows a swatch of its colour and its name and
// carries the colour as its item data. Dialogs react to the ordinary selection change and then ask
// GetCurrentColor.
#pragma once

#include "core/platform/ColorRef.h"

#include <QComboBox>
#include <QStyle>

class QPainter;

class CColorPickerCB : public QComboBox {
    Q_OBJECT
public:
    // Fills the named colours and selects the first ("Black").
    explicit CColorPickerCB(QWidget* parent = nullptr);

    // Appends the named colours once; later calls add nothing.
    void FillNamedColors();
    // Selects the last item holding `color`; with no such item the selection stays as it was.
    void SelectColorValue(CColorRef color);
    // The colour of the selected item; 0 (black) when nothing is selected.
    CColorRef GetCurrentColor() const;
    // The colour of row (index modulo 9) of the named colour table, whatever the list holds.
    static CColorRef NamedColorAt(int index);

    // Draws item `index` into `rect`, or the empty selection field when index is -1. `state` gives
    // selection, focus and whether the item is enabled.
    void DrawItem(QPainter& painter, const QRect& rect, int index, QStyle::State state) const;
    // Where an item's name is written: right of the swatch, which takes the item's first quarter.
    static QRect NameRect(const QRect& item);
    // The field and the popup rows are wide and tall enough for every name beside its swatch.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize FittingSize(QSize base) const;

    bool m_bNamedColorsAdded = false;
};
