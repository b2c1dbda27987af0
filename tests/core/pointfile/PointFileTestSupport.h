// Helpers of the point-file tests: the fixtures made by tests/fixtures/make_point_files.py with
// the values they encode, tracing comparisons, and fakes of the engine and the digitizing view.
#pragma once

#include "core/pointfile/PointFileReader.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <json/value.h>

#include <list>
#include <memory>

// The bytes of a fixture file, and its entry of point_files.json (null when there is none).
QByteArray FixtureBytes(const QString& name);
const Json::Value& FixtureExpectation(const QString& name);

// Every field the file keeps must match the fixture's values, names after the reader's renaming
// (none without an engine). The polar values are those stored, or, after a load, those
// recomputed from the position.
void ExpectTracingMatchesFixture(const CurvedObjectInfo& tracing, const Json::Value& expected,
                                 bool polarRecomputed);

// Both tracings hold the same file fields: settings, contours, points (name bytes, index, type,
// position and relative values; polar values too when asked) and teeth.
void ExpectSameTracing(const CurvedObjectInfo& a, const CurvedObjectInfo& b, bool comparePolar);

// Decodes bytes into a tracing; fails the test on any status but ReadOk.
std::unique_ptr<CurvedObjectInfo> DecodeOrFail(const QByteArray& bytes);

// An engine whose landmark keys are "K<index>" and whose only method is "Steiner" (type 1).
class CFakePointFileEngine : public IPointFileEngine {
public:
    QString GetPointNameByIndex(int landmarkIndex) const override;
    int GetMethodType(const QString& methodName) const override;
};

// Registers an engine for the life of the object.
class CScopedPointFileEngine {
public:
    explicit CScopedPointFileEngine(IPointFileEngine* engine) { PointFileSetEngine(engine); }
    ~CScopedPointFileEngine() { PointFileSetEngine(nullptr); }
};

// A view that keeps what the reader gives it and logs the steps it is asked for.
class CFakePointFileView : public IPointFileView {
public:
    explicit CFakePointFileView(int kind) : viewKind(kind) {}

    int GetViewKind() const override { return viewKind; }
    PointFileViewRecord GetViewRecord() const override { return record; }
    void SetViewRecord(const PointFileViewRecord& r) override { record = r; }
    void AttachPointSet(CurvedObjectInfo* tracing) override;
    void SetLineToothColor(CColorRef colour) override { lineColour = colour; }
    void SetToothFillMode(int mode) override { toothFillMode = mode; }
    void SetMethodMask(int methodType) override { methodMask = methodType; }
    void ApplyZoomToPointSets() override { steps << "zoom"; }
    void AlignToFHPlane() override { steps << "align"; }
    void UpdateDrivenPoints(std::list<CurvedObjectInfo*>& tracings) override;
    QString GetFrameCaption() const override { return caption; }
    void SetFrameCaption(const QString& text) override { caption = text; }
    void Redraw(bool eraseBackground) override { steps << (eraseBackground ? "redraw" : "redraw-no-erase"); }
    void CloseFrame() override { steps << "close"; }

    int viewKind;
    PointFileViewRecord record{7, 12.5, 99, 2};
    CurvedObjectInfo* attached = nullptr;
    CColorRef lineColour{0x010203};
    int toothFillMode = 5;
    int methodMask = 0;
    QString caption = QStringLiteral("ceph.jpg");
    QStringList steps;
};
