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
    setText(text);
    setToolButtonStyle(imageOnTop ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    QImage image;
    if (theApp.LoadResourceImage(static_cast<int>(bitmapId), QStringLiteral("PNG"), image)) {
        setIcon(QIcon(QPixmap::fromImage(image)));
        setIconSize(image.size());
    } else {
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
    // Without their pictures the buttons still say which way they move, with a whole arrow each.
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
