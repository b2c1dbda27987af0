// Picture button.
#include "gui/widgets/MyMFCButton.h"

#include "core/app/PlovitanApp.h"

#include <QImage>
#include <QPixmap>

#include <utility>

CMyMFCButton::CMyMFCButton(QWidget* parent) : QToolButton(parent) {}

void CMyMFCButton::InitButton(unsigned int bitmapId, const QString& text, const QString& tooltip,
                              bool imageOnTop) {
    setAutoRaise(true);
    QImage image;
    if (theApp.LoadResourceImage(static_cast<int>(bitmapId), QStringLiteral("PNG"), image)) {
        setText(text);
        setToolButtonStyle(imageOnTop ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
        setIcon(QIcon(QPixmap::fromImage(image)));
        setIconSize(image.size());
    } else {
        // Without its picture the button must still say what it does, never be an empty square: its
        // own text, or the tooltip when the text is blank (picture-only buttons have none).
        setText(text.trimmed().isEmpty() ? tooltip : text);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        setIcon(QIcon());
    }
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    adjustSize();
    update();
}

void InitRowMoveButtons(CMyMFCButton* up, CMyMFCButton* down) {
    constexpr unsigned int kUpBitmap = 558;
    constexpr unsigned int kDownBitmap = 559;
    up->InitButton(kUpBitmap, QStringLiteral(" "),
                   theApp.LangStr(QStringLiteral("上移"), QStringLiteral("Move Up")), true);
    down->InitButton(kDownBitmap, QStringLiteral(" "),
                     theApp.LangStr(QStringLiteral("下移"), QStringLiteral("Move Down")), true);
    // Without their pictures the buttons still say which way they move, with a whole arrow each: half a
    // cell is too narrow for the tooltip text InitButton falls back to, which the arrow-only style hides.
    for (auto [button, arrow] : {std::pair{up, Qt::UpArrow}, std::pair{down, Qt::DownArrow}}) {
        if (button->icon().isNull()) {
            button->setArrowType(arrow);
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        // They cover the cell they stand on.
        button->setAutoFillBackground(true);
    }
}

void ShowRowMoveButtons(CMyMFCButton* up, CMyMFCButton* down, const QRect& cell) {
    const int half = cell.width() / 2;
    up->setGeometry(cell.left(), cell.top(), half, cell.height());
    down->setGeometry(cell.left() + half, cell.top(), cell.width() - half, cell.height());
    for (CMyMFCButton* button : {up, down}) {
        button->show();
        button->raise();
    }
}
