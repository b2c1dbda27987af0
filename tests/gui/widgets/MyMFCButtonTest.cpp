// The picture button: picture left of or above the text, its size following its content.
#include "gui/widgets/MyMFCButton.h"

#include <gtest/gtest.h>

TEST(MyMFCButton, InitButtonPlacesThePictureAndSizesToContent) {
    CMyMFCButton side, top;
    side.InitButton(581, QStringLiteral("Account"), QStringLiteral("Your account"), false);
    top.InitButton(581, QStringLiteral("Account"), QStringLiteral("Your account"), true);

    for (CMyMFCButton* button : {&side, &top}) {
        EXPECT_EQ(button->text(), QStringLiteral("Account"));
        EXPECT_EQ(button->toolTip(), QStringLiteral("Your account"));
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_TRUE(button->autoRaise()); // flat
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->size(), button->sizeHint());
    }
    EXPECT_EQ(side.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(top.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Picture beside the text makes the button wider than tall; above it, taller than the picture.
    EXPECT_GT(side.width(), top.width());
    EXPECT_GT(top.height(), side.height());

    // A missing picture leaves a text-only button, still sized to it.
    CMyMFCButton none;
    none.InitButton(999999, QStringLiteral("Text"), QString(), false);
    EXPECT_TRUE(none.icon().isNull());
    EXPECT_EQ(none.size(), none.sizeHint());
}
