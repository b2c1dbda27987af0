// The picture button: picture left of or above the text, its size following its content.
#include "gui/widgets/MyMFCButton.h"

#include "core/app/PlovitanApp.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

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

TEST(MyMFCButton, WithoutItsPictureAButtonShowsItsTextOrElseItsTooltip) {
    struct Case {
        unsigned int id;
        QString text;
        QString shown;
        bool picture;
    };
    const QString tip = QStringLiteral("Next Page");
    const Case cases[] = {
        {999999, QString(), tip, false},
        {999999, QStringLiteral("   "), tip, false},
        {999999, QStringLiteral("Search"), QStringLiteral("Search"), false},
        {581, QString(), QString(), true},
        {581, QStringLiteral("Search"), QStringLiteral("Search"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("id %1, text '%2'").arg(c.id).arg(c.text).toStdString());
        CMyMFCButton button;
        button.InitButton(c.id, c.text, tip, false);
        EXPECT_EQ(button.text(), c.shown);
        EXPECT_EQ(button.toolTip(), tip);
        EXPECT_EQ(!button.icon().isNull(), c.picture);
        EXPECT_EQ(button.toolButtonStyle(),
                  c.picture ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
        EXPECT_EQ(button.size(), button.sizeHint());
    }
}

// The registration macros declare functions, so they are used outside any namespace.
static void WithdrawPictures() {
    Q_CLEANUP_RESOURCE(zevra);
}
static void RestorePictures() {
    Q_INIT_RESOURCE(zevra);
}

namespace {

// Takes the program's compiled-in pictures away while it lives, as a build without them would be.
struct CWithoutPictures {
    CWithoutPictures() { WithdrawPictures(); }
    ~CWithoutPictures() { RestorePictures(); }
    CWithoutPictures(const CWithoutPictures&) = delete;
    CWithoutPictures& operator=(const CWithoutPictures&) = delete;
};

} // namespace

TEST(MyMFCButton, RowMoveButtonsShowTheirPicturesOrElseWholeArrows) {
    for (const bool withPictures : {true, false}) {
        SCOPED_TRACE(withPictures ? "with pictures" : "without pictures");
        std::optional<CWithoutPictures> without;
        if (!withPictures)
            without.emplace();
        CMyMFCButton up, down;
        InitRowMoveButtons(&up, &down);
        EXPECT_EQ(up.toolTip(), QStringLiteral("Move Up"));
        EXPECT_EQ(down.toolTip(), QStringLiteral("Move Down"));
        for (auto [button, arrow] : {std::pair{&up, Qt::UpArrow}, std::pair{&down, Qt::DownArrow}}) {
            EXPECT_TRUE(button->autoFillBackground());
            if (withPictures) {
                EXPECT_FALSE(button->icon().isNull());
                EXPECT_EQ(button->arrowType(), Qt::NoArrow);
            } else {
                // An arrow, not the tooltip's text, which half a cell has no room for.
                EXPECT_EQ(button->arrowType(), arrow);
                EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            }
        }
    }
    QImage image;
    EXPECT_TRUE(theApp.LoadResourceImage(558, QStringLiteral("PNG"), image)); // back after the guard
}
