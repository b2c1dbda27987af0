// Picture button.
#include "gui/widgets/MyMFCButton.h"

#include "core/app/PlovitanApp.h"

#include <QImage>
#include <QPixmap>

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
