// The link label: black outside, the hover colour inside, back to black on leaving; clicks.
#include "gui/widgets/MyStatic.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Sends enter and leave events by hand, then checks the stored colour, the palette's WindowText
// and the hover flag after each one, so that all three stay in step.
TEST(MyStatic, HoverColourFollowsTheMouseAndClickEmits) {
    CMyStatic link(QStringLiteral("Forgot password?"));
    link.resize(120, 20);
    link.SetHoverTextColor(CColorRef(0xFF0000)); // blue
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);

    struct Step {
        QEvent::Type type;
        uint32_t color;
        bool hovered;
    } steps[] = {
        {QEvent::Enter, 0xFF0000, true},
        {QEvent::Leave, 0x000000, false},
        {QEvent::Enter, 0xFF0000, true},
        {QEvent::Leave, 0x000000, false},
    };
    // Before any hover the label reports black.
    EXPECT_EQ(link.GetCurrentTextColor(), CColorRef(0));
    for (const Step& s : steps) {
        if (s.type == QEvent::Enter) {
            // The local, scene and global positions all lie inside the 120x20 label.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(&link, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&link, &leave);
        }
        EXPECT_EQ(link.GetCurrentTextColor(), CColorRef(s.color));
        // The palette check shows that the hover colour reaches drawing, not just the value that
        // GetCurrentTextColor returns.
        EXPECT_EQ(link.palette().color(QPalette::WindowText), CColorRef(s.color).ToQColor());
        EXPECT_EQ(link.IsHovered(), s.hovered);
    }

    QSignalSpy clicks(&link, &CMyStatic::clicked);
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 5));
    // Only the left click may emit clicked, so the right click must leave the count at 1.
    QTest::mouseClick(&link, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
}
