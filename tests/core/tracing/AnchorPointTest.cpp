/*
 * Tests AnchorPoint, a tracing point with a position, a type, an index, a fixed-size byte field
 * for its name, and two stored records that place it again later. The polar record is taken from
 * the origin, and the relative record is taken about a centre. Set places the point and takes its
 * polar record at a given scale, while ApplyPolar and ApplyRelative rebuild the position from
 * those records. The name cases check that long text is cut to whole characters, that the rest of
 * the field is zeroed, and when a message is recorded. The hit test checks which clicks around a
 * point count.
 */
#include "core/tracing/AnchorPoint.h"
#include "core/tracing/Geometry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const QString kNameMessage = QStringLiteral("Point name length is more than 50 bytes!");

} // namespace

TEST(AnchorPoint, SetPlacesThePointAndTakesItsPolarRecord) {
    AnchorPoint p;
    EXPECT_EQ(p.index, 0);
    EXPECT_EQ(p.type, PointUnset);
    EXPECT_EQ(p.Name(), QString());

    // From (10,20), a distance of 10 at 90 degrees lands on (10,30). The 7 becomes the index and
    // 2.0 the scale applied to the polar record.
    p.Set(CZevraPoint(10, 20), PointLandmark, 90, 10, 7, QStringLiteral("N"), 2.0);
    EXPECT_NEAR(p.pt.x, 10, 1e-12);
    EXPECT_NEAR(p.pt.y, 30, 1e-12);
    EXPECT_EQ(p.index, 7);
    EXPECT_EQ(p.type, PointLandmark);
    EXPECT_EQ(p.Name(), QStringLiteral("N"));
    // The polar record is measured from the origin: atan2(30, 10) is about 71.565 degrees, and the
    // distance sqrt(10² + 30²) = sqrt(1000) is multiplied by the scale 2.0.
    EXPECT_NEAR(p.polarAngle, 71.56505117707799, 1e-12);
    EXPECT_NEAR(p.polarDist, std::sqrt(1000.0) * 2, 1e-12);
    // Placed back at half the recorded scale, the point is where it was.
    p.pt = CZevraPoint();
    // ApplyPolar multiplies the stored distance by its argument, so 2·sqrt(1000)·0.5 = sqrt(1000)
    // puts the point back at (10,30).
    p.ApplyPolar(0.5);
    EXPECT_NEAR(p.pt.x, 10, 1e-12);
    EXPECT_NEAR(p.pt.y, 30, 1e-12);
}

TEST(AnchorPoint, NamesFitTheFieldAndLongOnesAreReported) {
    struct Case {
        QString text;
        QString stored;
        bool message;
    };
    // Each of these characters takes two bytes. 31 of them use 62 bytes, and a 32nd would need
    // bytes 63 and 64, so it is dropped whole.
    const QString cjk40 = QString(40, QChar(0x5F20)); // 80 CP936 bytes
    const Case cases[] = {
        {QString(63, 'a'), QString(63, 'a'), false},
        {QString(64, 'a'), QString(63, 'a'), false},
        {QString(65, 'a'), QString(63, 'a'), true},
        {cjk40, QString(31, QChar(0x5F20)), false}, // 31 whole characters, never half of one
        {QStringLiteral("蝶鞍 S"), QStringLiteral("蝶鞍 S"), false},
    };
    for (const Case& c : cases) {
        // Clearing first means each case sees only the messages its own Set produced.
        Recorder().Clear();
        AnchorPoint p;
        // Filling the field with 'x' beforehand shows that Set clears every byte after the text,
        // not only the bytes it writes.
        p.name.fill('x');
        p.Set(CZevraPoint(), PointAnchor, 0, 0, 1, c.text, 1.0);
        EXPECT_EQ(p.Name(), c.stored) << c.text.size();
        EXPECT_EQ(Recorder().Messages(), c.message ? QStringList{kNameMessage} : QStringList())
            << c.text.size();
        // The field is always zero-ended and zero-filled after the text.
        const size_t len = strnlen(p.name.data(), p.name.size());
        // A length below the field size proves a zero byte lies inside the field, which the loop
        // below relies on.
        ASSERT_LT(len, p.name.size());
        for (size_t i = len; i < p.name.size(); ++i)
            EXPECT_EQ(p.name[i], 0);
    }
}

// HasName must give the same answer as decoding the field and comparing. The cases cover a case
// difference, a prefix in each direction, empty names, two-byte characters and an invalid byte.
TEST(AnchorPoint, HasNameAgreesWithTheDecodedName) {
    struct Case {
        const char* field; // CP936 bytes
        QString text;
        bool same;
    };
    const Case cases[] = {
        {"S", "S", true},
        {"S", "s", false},
        {"Sella_0", "S", false},
        {"S", "Sella_0", false},
        {"", "", true},
        {"\xB5\xFB\xB0\xB0", QStringLiteral("蝶鞍"), true},
        {"\xB5\xFB\xB0\xB0", QStringLiteral("蝶"), false},
        {"\xFF", "?", true}, // an invalid byte reads as '?'
        {"a", QStringLiteral("\u00E9"), false},
    };
    for (const Case& c : cases) {
        AnchorPoint p;
        // Copies at most size - 1 bytes, so the field's last byte is never written by the copy.
        std::strncpy(p.name.data(), c.field, p.name.size() - 1);
        EXPECT_EQ(p.HasName(c.text), c.same) << c.field;
        EXPECT_EQ(p.Name() == c.text, c.same) << c.field;
    }
}

TEST(AnchorPoint, RelativeRecordTurnsAndScalesAboutACentre) {
    AnchorPoint p;
    p.pt = CZevraPoint(10, 0);
    // (10,0) seen from (0,0) with reference length 2.0 gives angle 0 and distance 10 / 2 = 5.
    p.SetRelative(CZevraPoint(0, 0), 2.0);
    EXPECT_EQ(p.relAngle, 0);
    EXPECT_EQ(p.relDist, 5);
    // The stored angle 0 plus the turn of 90 points straight up, and 5 · 2.0 = 10, so from the
    // centre (1,1) the point lands on (1,11).
    p.ApplyRelative(CZevraPoint(1, 1), 90, 2.0);
    EXPECT_NEAR(p.pt.x, 1, 1e-12);
    EXPECT_NEAR(p.pt.y, 11, 1e-12);

    // A zero reference length keeps the distance itself rather than dividing by zero.
    p.pt = CZevraPoint(3, 4);
    p.SetRelative(CZevraPoint(0, 0), 0.0);
    EXPECT_EQ(p.relDist, 5);
    // A point on its reference has direction 0.
    p.SetRelative(CZevraPoint(3, 4), 1.0);
    EXPECT_EQ(p.relAngle, 0);
    EXPECT_EQ(p.relDist, 0);
}

// With the point at (10,10), clicks along either axis hit from 6.5 up to 14 and miss at 6.49, 6
// and 15.
TEST(AnchorPoint, HitTestUsesTheSquareAroundTheClick) {
    struct Case {
        CZevraPoint click;
        bool hit;
    };
    const Case cases[] = {
        {{13, 13}, true}, {{14, 10}, true}, {{6, 10}, false},  {{7, 10}, true},     {{15, 10}, false},
        {{10, 6}, false}, {{10, 14}, true}, {{6.5, 10}, true}, {{6.49, 10}, false},
    };
    AnchorPoint p;
    p.type = PointDriven;
    p.pt = CZevraPoint(10, 10);
    for (const Case& c : cases)
        EXPECT_EQ(p.HitTest(c.click), c.hit ? PointDriven : PointUnset) << c.click.x << "," << c.click.y;
    // An unset point reports no hit even when clicked exactly on it.
    p.type = PointUnset;
    EXPECT_EQ(p.HitTest(CZevraPoint(10, 10)), PointUnset);
}
