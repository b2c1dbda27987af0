// The program's picture button: flat, with a picture, a text, a tooltip and the hand cursor, set up
// by one call.
#pragma once

#include <QToolButton>

class CMyMFCButton : public QToolButton {
    Q_OBJECT
public:
    explicit CMyMFCButton(QWidget* parent = nullptr);

    // Text, picture (compiled-in PNG of that id), tooltip, hand cursor; the picture stands left of the
    // text, or above it when `imageOnTop`. When the picture is missing the button shows only text: its
    // own, or the tooltip when the text is blank. The button then takes the size of its content.
    void InitButton(unsigned int bitmapId, const QString& text, const QString& tooltip, bool imageOnTop);
};

// The pair of buttons a list shows over the hovered row to move it up or down: their pictures,
// tooltips and, without pictures, arrows.
void InitRowMoveButtons(CMyMFCButton* up, CMyMFCButton* down);
// Puts the up button over the left half of the cell and the down button over the right half,
// both shown on top.
void ShowRowMoveButtons(CMyMFCButton* up, CMyMFCButton* down, const QRect& cell);
