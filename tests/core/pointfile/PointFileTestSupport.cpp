// Point-file test helpers: fixture values from point_files.json and field-by-field comparisons.
#include "core/pointfile/PointFileTestSupport.h"

#include "core/tracing/Geometry.h"

#include <QFile>

#include <gtest/gtest.h>
#include <json/reader.h>

#include <fstream>

namespace {

// ZEVRA_FIXTURES_DIR is a string literal joined to "/" at compile time, so the name is appended to
// a fixed directory.
QString FixturePath(const QString& name) {
    return QStringLiteral(ZEVRA_FIXTURES_DIR "/") + name;
}

// Parsed once, on first use, into a function-local static. A parse failure is recorded as a
// non-fatal failure and the tests go on with whatever root holds.
const Json::Value& AllExpectations() {
    static const Json::Value all = [] {
        Json::Value root;
        std::ifstream in(FixturePath(QStringLiteral("point_files.json")).toStdString());
        Json::CharReaderBuilder builder;
        std::string errors;
        if (!Json::parseFromStream(builder, in, &root, &errors))
            ADD_FAILURE() << "point_files.json: " << errors;
        return root;
    }();
    return all;
}

QString Text(const Json::Value& v) {
    // The JSON text is UTF-8, so names in any script compare equal to the QStrings the reader
    // produced.
    return QString::fromUtf8(v.asCString());
}

// Coordinates and relative values are compared exactly because the fixture stores the values the
// file holds. Recomputed polar values use EXPECT_DOUBLE_EQ against the direction and distance from
// the origin.
void ExpectPoint(const AnchorPoint& p, const Json::Value& e, const std::string& where, bool polarRecomputed) {
    SCOPED_TRACE(where + " " + e["name"].asString());
    EXPECT_EQ(p.Name(), Text(e["name"]));
    EXPECT_EQ(p.index, e["index"].asInt());
    EXPECT_EQ(p.type, e["type"].asInt());
    EXPECT_EQ(p.pt.x, e["x"].asDouble());
    EXPECT_EQ(p.pt.y, e["y"].asDouble());
    EXPECT_EQ(p.relAngle, e["relAngle"].asDouble());
    EXPECT_EQ(p.relDist, e["relDist"].asDouble());
    if (polarRecomputed) {
        EXPECT_DOUBLE_EQ(p.polarAngle, DirectionAngle(CZevraPoint(), p.pt));
        EXPECT_DOUBLE_EQ(p.polarDist, Distance(CZevraPoint(), p.pt));
    } else {
        EXPECT_EQ(p.polarAngle, e["polarAngle"].asDouble());
        EXPECT_EQ(p.polarDist, e["polarDist"].asDouble());
    }
}

void ExpectPoints(const std::vector<AnchorPoint>& list, const Json::Value& e, const std::string& where,
                  bool polarRecomputed) {
    // Fatal so that list[i] and e[i] are never read past the shorter side. ASSERT only returns
    // from this helper, and the caller carries on.
    ASSERT_EQ(list.size(), e.size()) << where;
    for (Json::ArrayIndex i = 0; i < e.size(); ++i)
        ExpectPoint(list[i], e[i], where + "[" + std::to_string(i) + "]", polarRecomputed);
}

// Compares the raw name field and point fields one by one. Polar values are skipped when
// comparePolar is false.
void ExpectSamePoint(const AnchorPoint& a, const AnchorPoint& b, bool comparePolar) {
    SCOPED_TRACE(a.Name().toStdString());
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.pt, b.pt);
    EXPECT_EQ(a.relAngle, b.relAngle);
    EXPECT_EQ(a.relDist, b.relDist);
    if (comparePolar) {
        EXPECT_EQ(a.polarAngle, b.polarAngle);
        EXPECT_EQ(a.polarDist, b.polarDist);
    }
}

void ExpectSamePoints(const std::vector<AnchorPoint>& a, const std::vector<AnchorPoint>& b,
                      bool comparePolar) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ExpectSamePoint(a[i], b[i], comparePolar);
}

} // namespace

// On a missing fixture, records a failure and returns an empty array, which any decode then
// refuses.
QByteArray FixtureBytes(const QString& name) {
    QFile file(FixturePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name.toStdString();
        return QByteArray();
    }
    return file.readAll();
}

const Json::Value& FixtureExpectation(const QString& name) {
    // A name missing from point_files.json gives a null value, so its "tracing" and "view" lookups
    // read as null too.
    return AllExpectations()[name.toStdString()];
}

// Compares a tracing with its JSON expectation: the four colour and width slots, the two settings
// words, scale, ruler length and measure mode. Then, for each contour in order, its fields,
// anchors, curve points, drawn outline and teeth.
void ExpectTracingMatchesFixture(const CurvedObjectInfo& t, const Json::Value& e, bool polarRecomputed) {
    ASSERT_TRUE(e.isObject());
    EXPECT_EQ(t.name, Text(e["name"]));
    for (Json::ArrayIndex i = 0; i < 4; ++i) {
        EXPECT_EQ(t.colors[i].value, e["colors"][i].asUInt()) << "slot " << i;
        EXPECT_EQ(t.widths[i], e["widths"][i].asInt()) << "slot " << i;
    }
    EXPECT_EQ(t.spareWords[0], e["settings"][0].asInt());
    EXPECT_EQ(t.spareWords[1], e["settings"][1].asInt());
    EXPECT_EQ(t.scale, e["scale"].asDouble());
    EXPECT_EQ(t.rulerLength, e["rulerLength"].asDouble());
    EXPECT_EQ(t.measureMode, e["measureMode"].asInt());

    const Json::Value& contours = e["contours"];
    ASSERT_EQ(t.objects.size(), contours.size());
    // Contours are walked with a range loop, so their JSON index is counted by hand.
    Json::ArrayIndex ci = 0;
    for (const CurvedObject& c : t.objects) {
        const Json::Value& ec = contours[ci];
        const std::string where = "contour " + std::to_string(ci++);
        SCOPED_TRACE(where);
        EXPECT_EQ(c.kind, ec["kind"].asInt());
        EXPECT_EQ(c.groupMask, ec["groupMask"].asInt());
        EXPECT_EQ(c.modeMask, ec["modeMask"].asInt());
        EXPECT_EQ(c.lineId, ec["lineId"].asInt());
        EXPECT_EQ(c.landmarkIndex, ec["landmarkIndex"].asInt());
        EXPECT_EQ(c.extStart, ec["extStart"].asDouble());
        EXPECT_EQ(c.extEnd, ec["extEnd"].asDouble());
        ExpectPoints(c.landmarks, ec["anchors"], "anchors", polarRecomputed);
        ExpectPoints(c.points, ec["curve"], "curve", polarRecomputed);
        // The outline passes through the curve points as the model draws them.
        CurvedObject rebuilt = c;
        rebuilt.RebuildPath();
        EXPECT_EQ(c.path.elementCount(), rebuilt.path.elementCount());
        EXPECT_EQ(c.path.currentPosition(), rebuilt.path.currentPosition());
        const Json::Value& teeth = ec["teeth"];
        ASSERT_EQ(c.teeth.size(), teeth.size());
        for (Json::ArrayIndex ti = 0; ti < teeth.size(); ++ti) {
            const CToothObj& tooth = c.teeth[ti];
            const Json::Value& et = teeth[ti];
            SCOPED_TRACE("tooth " + std::to_string(ti));
            EXPECT_EQ(tooth.kind, et["kind"].asInt());
            EXPECT_EQ(tooth.resourceId, et["resourceId"].asInt());
            EXPECT_EQ(tooth.width, et["width"].asInt());
            EXPECT_EQ(tooth.height, et["height"].asInt());
            EXPECT_EQ(tooth.angle, et["angle"].asInt());
            // A read tooth must also have its picture loaded from resourceId.
            EXPECT_FALSE(tooth.image.isNull()) << "picture " << tooth.resourceId << " not loaded";
            // Fatal, since the loop below indexes exactly kPointCount expected points.
            ASSERT_EQ(et["points"].size(), Json::ArrayIndex(CToothObj::kPointCount));
            for (int i = 0; i < CToothObj::kPointCount; ++i)
                ExpectPoint(tooth.points[i], et["points"][i], "tooth point " + std::to_string(i),
                            polarRecomputed);
        }
    }
}

// Compares two tracings field by field, walking b's contours with an iterator in step with a's
// after their counts are asserted equal. Outlines are compared only by element count, and tooth
// pictures only by whether they are null.
void ExpectSameTracing(const CurvedObjectInfo& a, const CurvedObjectInfo& b, bool comparePolar) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.colors, b.colors);
    EXPECT_EQ(a.widths, b.widths);
    EXPECT_EQ(a.spareWords, b.spareWords);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.rulerLength, b.rulerLength);
    ASSERT_EQ(a.objects.size(), b.objects.size());
    auto ib = b.objects.begin();
    for (const CurvedObject& ca : a.objects) {
        const CurvedObject& cb = *ib++;
        EXPECT_EQ(ca.kind, cb.kind);
        EXPECT_EQ(ca.groupMask, cb.groupMask);
        EXPECT_EQ(ca.modeMask, cb.modeMask);
        EXPECT_EQ(ca.lineId, cb.lineId);
        EXPECT_EQ(ca.landmarkIndex, cb.landmarkIndex);
        EXPECT_EQ(ca.extStart, cb.extStart);
        EXPECT_EQ(ca.extEnd, cb.extEnd);
        ExpectSamePoints(ca.landmarks, cb.landmarks, comparePolar);
        ExpectSamePoints(ca.points, cb.points, comparePolar);
        EXPECT_EQ(ca.path.elementCount(), cb.path.elementCount());
        ASSERT_EQ(ca.teeth.size(), cb.teeth.size());
        for (size_t i = 0; i < ca.teeth.size(); ++i) {
            const CToothObj& ta = ca.teeth[i];
            const CToothObj& tb = cb.teeth[i];
            EXPECT_EQ(ta.resourceId, tb.resourceId);
            EXPECT_EQ(ta.kind, tb.kind);
            EXPECT_EQ(ta.width, tb.width);
            EXPECT_EQ(ta.height, tb.height);
            EXPECT_EQ(ta.angle, tb.angle);
            EXPECT_EQ(ta.image.isNull(), tb.image.isNull());
            for (int p = 0; p < CToothObj::kPointCount; ++p)
                ExpectSamePoint(ta.points[p], tb.points[p], comparePolar);
        }
    }
}

// A bad status is a non-fatal failure. The returned tracing is then whatever the decoder left in
// content, and callers assert on it.
std::unique_ptr<CurvedObjectInfo> DecodeOrFail(const QByteArray& bytes) {
    point_file_content content;
    const PointFileReadStatus status =
        DecodePointFile(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), content);
    EXPECT_EQ(status, PointFileReadOk) << content.error.toStdString();
    return std::move(content.tracing);
}

QString CFakePointFileEngine::GetPointNameByIndex(int landmarkIndex) const {
    // Gives "K" followed by the index, for example 51 becomes "K51".
    return QStringLiteral("K%1").arg(landmarkIndex);
}

int CFakePointFileEngine::GetMethodType(const QString& methodName) const {
    // Returns 1 for "Steiner" and 0x7FFFFF for any other method name.
    return methodName == QStringLiteral("Steiner") ? 1 : 0x7FFFFF;
}

// Keeps the attached pointer for the tests to compare and logs the step.
void CFakePointFileView::AttachPointSet(CurvedObjectInfo* tracing) {
    attached = tracing;
    steps << QStringLiteral("attach");
}

void CFakePointFileView::UpdateDrivenPoints(std::list<CurvedObjectInfo*>& tracings) {
    // Logs the count of tracings passed: "update 1" after a tracing is loaded, "update 0" for the
    // file without a point set.
    steps << QStringLiteral("update %1").arg(tracings.size());
}
