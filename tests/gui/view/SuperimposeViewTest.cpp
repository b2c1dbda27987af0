// The image-less superimposition view: what its panes draw, its pictures, saving its region files,
// the hover per pane, its menu and the "Superimpose" command's rule.
#include "ViewTestSupport.h"

#include "core/base/CommandIds.h"
#include "core/database/MethodRecords.h"
#include "core/database/PatientProcess.h"
#include "core/view/SuperimposeAlign.h"
#include "core/view/SuperimposeLayer.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// QRgb values are ARGB, so these are opaque pure green and pure blue as CountColour matches them
// exactly.
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kBlue = 0xff0000ff;

// A straight contour of the groups given from (x0, y) to (x1, y), with its two landmarks.
CurvedObject Line(double x0, double x1, double y, int groups, int modeMask = 1) {
    // modeMask defaults to 1; PanesDrawTheirShownTracingsOnly passes 2 for the contour it expects
    // the pane not to draw.
    CurvedObject c;
    c.kind = ContourPolyline;
    c.groupMask = groups;
    c.modeMask = modeMask;
    c.landmarkIndex = 40;
    c.points = {Point("A", PointAnchor, x0, y), Point("B", PointAnchor, x1, y)};
    // The path is rebuilt once the points are set; Curve calls RebuildPath again after inserting
    // its middle point.
    c.RebuildPath();
    return c;
}

// The same as an open curve, which every method shows.
CurvedObject Curve(double x0, double x1, double y, int groups) {
    CurvedObject c = Line(x0, x1, y, groups);
    c.kind = ContourOpenCurve;
    c.landmarkIndex = 12;
    // The middle point M sits at the midpoint x on the same y, so the curve stays on the
    // horizontal row that the tests count pixels in.
    c.points.insert(c.points.begin() + 1, Point("M", PointAnchor, (x0 + x1) / 2, y));
    c.RebuildPath();
    return c;
}

// Builds a single-landmark contour: the index goes into both landmarkIndex and the point, and the
// points list stays empty, so the tests use it as a marker rather than a line.
CurvedObject Landmark(double x, double y, int index, int groups) {
    CurvedObject c;
    c.kind = ContourLandmark;
    c.groupMask = groups;
    c.modeMask = 1;
    c.landmarkIndex = index;
    c.landmarks = {Point("L", PointLandmark, x, y, index)};
    return c;
}

// Returns a new progress whose progressIndex is the key and whose name is "Progress <key>".
// Aligned relies on that index, and the left-out note relies on that name.
CurvedObjectInfo* Tracing(int key, CColorRef colour, std::initializer_list<CurvedObject> contours) {
    auto* t = new CurvedObjectInfo;
    t->InitSettings();
    t->progressIndex = key;
    t->progressName = QStringLiteral("Progress %1").arg(key);
    // Only the line slot gets a colour and width 4 here; the test that checks markers sets the
    // marker slots itself.
    t->SetColorSetting(SlotLines, colour);
    t->widths[SlotLines] = 4;
    for (const CurvedObject& c : contours)
        t->objects.push_back(c);
    return t;
}

// Each test starts from a freshly opened superimposition view and reaches into its layers
// directly.
class SuperimposeViewTest : public PlovitanViewTest {
protected:
    void SetUp() override {
        PlovitanViewTest::SetUp();
        // An empty path with the "Superimposition" title opens the view that has no image, which
        // must report kind 1.
        m_view = Open(QString(), QStringLiteral("Superimposition"));
        ASSERT_NE(m_view, nullptr);
        ASSERT_EQ(m_view->GetViewKind(), 1);
        // These values are a baseline; tests that need editing or other settings change them
        // afterwards.
        m_view->m_shownGroups = 15;
        m_view->m_editMode = 0;
        m_layers = &m_view->Layers();
        // Eight layers are required; the tests below use only indices 0, 1 and 3.
        ASSERT_EQ(m_layers->size(), 8u);
        // The panes as the dialog's fit leaves them.
        for (superimpose_layer_def& layer : *m_layers)
            layer.pane = SuperimposePane(layer.region, m_view->LayoutRect().size(), m_view->PaneRowCount());
    }

    // No bounds check is done, so i must be 0 to 7, as SetUp asserted.
    superimpose_layer_def& Layer(int i) { return (*m_layers)[static_cast<size_t>(i)]; }
    // The layer's tracings as its alignment leaves them when every one has the plane's landmarks.
    void Aligned(int i) {
        // Lists every current tracing's progressIndex as aligned and sets fitted. Call it after
        // pointSets is final, because tracings added later are not in the list.
        Layer(i).aligned.clear();
        for (const CurvedObjectInfo* t : Layer(i).pointSets)
            Layer(i).aligned.push_back(t->progressIndex);
        Layer(i).fitted = true;
    }

    // Both pointers are set in SetUp. m_layers points into the view's own layer vector, so edits
    // through Layer(i) change what the view draws.
    CPlovitanView* m_view = nullptr;
    std::vector<superimpose_layer_def>* m_layers = nullptr;
};

TEST_F(SuperimposeViewTest, PanesDrawTheirShownTracingsOnly) {
    const QRect pane0 = Layer(0).pane;
    const QRect pane1 = Layer(1).pane;
    // The lines span x 40 to 300 and the counted bands span 60 to 280, so pane 0 must be wider
    // than 300 to contain them.
    ASSERT_GT(pane0.width(), 300);
    const int y0 = pane0.top() + pane0.height() * 3 / 4;
    const int y1 = pane1.top() + pane1.height() / 2;
    const int yHidden = pane0.top() + pane0.height() / 2 + 20;
    Layer(0).pointSets = {
        Tracing(1, CColorRef(0x00FF00),
                {Line(40, 300, y0, GroupUpperJaw), Line(40, 300, y0 - 40, GroupSoftTissue, 2)}),
        Tracing(2, CColorRef(0xFF0000), {Line(40, 300, y0 - 80, GroupUpperJaw)}),
    };
    // With visible false, tracing 2 must not be drawn even though Aligned lists it.
    Layer(0).pointSets.back()->visible = false; // an unchecked progress
    Layer(1).pointSets = {Tracing(1, CColorRef(0x00FF00),
                                  {Line(pane1.left() + 40, pane1.right() - 40, y1, GroupUpperJaw),
                                   Line(pane1.left() + 40, pane1.right() - 40, y1 + 30, GroupLowerJaw)})};
    // Layer 3's line lies in pane 0's coordinates; the expectation is that this layer is hidden,
    // so nothing green may appear on that row.
    Layer(3).pointSets = {
        Tracing(1, CColorRef(0x00FF00), {Line(40, 200, yHidden, GroupUpperJaw | GroupLowerJaw)})};
    for (int i : {0, 1, 3})
        Aligned(i);

    const QImage out = Render(*m_view);
    // Each band is 7 px tall (y-3 to y+3 inclusive) around a line drawn 4 px wide.
    const auto row = [](int left, int right, int y) {
        return QRect(QPoint(left, y - 3), QPoint(right, y + 3));
    };
    // Over a 220 px wide band, more than 100 green pixels means the line is really drawn.
    EXPECT_GT(CountColour(out, kGreen, row(60, 280, y0)), 100);
    EXPECT_EQ(CountColour(out, kGreen, row(60, 280, y0 - 40)), 0) << "Simple-mode-only contour drawn";
    EXPECT_EQ(CountColour(out, kBlue, row(60, 280, y0 - 80)), 0) << "unchecked progress drawn";
    EXPECT_GT(CountColour(out, kGreen, row(pane1.left() + 60, pane1.right() - 60, y1)), 100);
    EXPECT_EQ(CountColour(out, kGreen, row(pane1.left() + 60, pane1.right() - 60, y1 + 30)), 0)
        << "the upper jaw pane drew a lower jaw contour";
    EXPECT_EQ(CountColour(out, kGreen, row(60, 180, yHidden)), 0) << "hidden layer drawn";
    // The pane grid's middle line.
    EXPECT_GT(CountColour(out, 0xffff0000, QRect(pane0.right() - 1, 100, 3, 100)), 50);
}

// The picture size depends on the requested width, while a layer's cut-out keeps the requested
// size or doubles its height.
TEST_F(SuperimposeViewTest, PicturesHaveTheEnlargedSizeAndLayerCutOuts) {
    const QString folder = MakeTestFolder(QStringLiteral("SuperimposePictures"));
    Layer(0).pointSets = {Tracing(1, CColorRef(0x00FF00), {Line(40, 300, 200, GroupUpperJaw)})};
    Layer(1).pointSets = {Tracing(2, CColorRef(0x00FF00), {Line(620, 900, 100, GroupUpperJaw)})};
    Layer(1).pointSets.front()->visible = false;
    Aligned(0);
    Aligned(1);

    struct canvas {
        int width;
        int expected;
    };
    // Width 999 gives 3996 (×4) and height 400 gives 1600; width 1000 gives 2000 (×2) and 800. The
    // enlargement factor changes between these two widths.
    for (const canvas& c : {canvas{999, 3996}, canvas{1000, 2000}}) {
        const QString path = folder + QStringLiteral("/whole%1.jpg").arg(c.width);
        ASSERT_EQ(m_view->SaveViewImage(QRect(0, 0, c.width, 400), path, QStringLiteral("image/jpeg")), 0);
        const QImage saved(path);
        // The height scales by the same factor as the width, for example 400 × 3996 / 999 = 1600.
        EXPECT_EQ(saved.size(), QSize(c.expected, 400 * c.expected / c.width)) << c.width;
    }

    const QString cut = folder + QStringLiteral("/cut.png");
    // Layer 0's cut-out at 1000×800 comes back 1000×1600; layer 1's keeps 1000×800.
    ASSERT_EQ(m_view->SaveTracingImagePng(&Layer(0), 1000, 800, cut), 0);
    const QImage full(cut);
    EXPECT_EQ(full.size(), QSize(1000, 1600));
    ASSERT_EQ(m_view->SaveTracingImagePng(&Layer(1), 1000, 800, cut), 0);
    const QImage upper(cut);
    EXPECT_EQ(upper.size(), QSize(1000, 800));
    // Every pixel must be fully transparent, because layer 1's only tracing is unchecked.
    int painted = 0;
    for (int y = 0; y < upper.height(); ++y)
        for (int x = 0; x < upper.width(); ++x)
            painted += qAlpha(upper.pixel(x, y)) != 0;
    EXPECT_EQ(painted, 0) << "an unchecked progress is in its layer's picture";

    // One picture per visible layer, named by the layer's label.
    m_view->m_superimposeSavePicker = [&](const QString&, bool png) {
        // The picker replaces the file dialog and gets a png flag. Each layer's file is named from
        // this base path plus "-<label>".
        return folder + (png ? QStringLiteral("/x.png") : QStringLiteral("/x.jpg"));
    };
    m_view->OnSaveSuperimpositionNoBackground();
    // Three labelled files are expected, and the x-R1 picture must not be written.
    for (const char* name : {"x-Full.png", "x-UpperJaw.png", "x-LowerJaw.png"})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(name))) << name;
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/x-R1.png")));
    // No recorded messages means saving raised no error dialogs.
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('\n').toStdString();
}

TEST_F(SuperimposeViewTest, PicturesHoldLinesAndNoMarkersInSimpleModeOrEditing) {
    const QString folder = MakeTestFolder(QStringLiteral("SuperimposeNoMarkers"));
    const int y = Layer(0).pane.top() + Layer(0).pane.height() / 2;
    CurvedObject line = Curve(40, 300, y, GroupUpperJaw);
    CurvedObject mark = Landmark(170, y - 60, 5, GroupUpperJaw);
    // Both modes are set so that no case below drops the line or the marker because of the measure
    // mode.
    line.modeMask = mark.modeMask = kFullMode | kSimpleMode;
    // Green lines, blue markers of every kind.
    CurvedObjectInfo* tracing = Tracing(1, CColorRef(0x00FF00), {line, mark});
    // All three marker slots get 0xFF0000, which markerPixels counts as blue, at width 4.
    for (unsigned slot : {SlotMarkers, SlotDrivenPoints, SlotHandles}) {
        tracing->SetColorSetting(slot, CColorRef(0xFF0000));
        tracing->widths[slot] = 4;
    }
    // The pictures zoom copies through their polar records: take them where the tracing lies.
    tracing->SetScale(m_view->m_zoom);
    Layer(0).pointSets = {tracing};
    Aligned(0);
    const auto markerPixels = [](const QImage& picture) {
        // Converting to ARGB32 lets each scan line be read as QRgb whatever format the file loaded
        // in.
        const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
        int n = 0;
        for (int yy = 0; yy < image.height(); ++yy) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(yy));
            for (int x = 0; x < image.width(); ++x)
                n += qAlpha(row[x]) > 0 && qBlue(row[x]) > 150 && qRed(row[x]) < 80 && qGreen(row[x]) < 80;
        }
        return n;
    };
    // The pane shows the markers while editing: blue pixels.
    m_view->m_editMode = 1;
    // This proves the markers are drawn on screen while editing, so the zero counts below mean the
    // pictures leave them out.
    ASSERT_GT(markerPixels(Render(*m_view)), 20);

    // The layout rect is moved to the origin so the whole view is saved.
    const QRect layout(QPoint(0, 0), m_view->LayoutRect().size());
    struct Case {
        const char* what;
        int measureMode;
        int editMode;
    };
    // The four cases cover full and Simple mode, each with and without editing. Every case expects
    // no markers and the green line present.
    for (const Case& c : {Case{"full mode", kFullMode, 0}, Case{"Simple mode", kSimpleMode, 0},
                          Case{"Simple mode, editing", kSimpleMode, 1}, Case{"editing", kFullMode, 1}}) {
        SCOPED_TRACE(c.what);
        m_view->m_setting.MeasureMode = c.measureMode;
        m_view->m_editMode = c.editMode;
        const QString whole = folder + QStringLiteral("/whole.png");
        ASSERT_EQ(m_view->SaveViewImage(layout, whole, QStringLiteral("image/png")), 0);
        const QImage canvas(whole);
        // f is the integer enlargement of the saved canvas. The band and threshold scale by it,
        // for example 60f to 280f wide and more than 100f pixels.
        const int f = canvas.width() / layout.width();
        EXPECT_EQ(markerPixels(canvas), 0);
        EXPECT_GT(CountColour(canvas, kGreen, QRect(60 * f, (y - 3) * f, 220 * f, 6 * f)), 100 * f);

        const QString cut = folder + QStringLiteral("/cut.png");
        // The cut-out is requested at the layout size, so it should hold the same line without
        // markers.
        ASSERT_EQ(m_view->SaveTracingImagePng(&Layer(0), layout.width(), layout.height(), cut), 0);
        const QImage region(cut);
        EXPECT_EQ(markerPixels(region), 0);
        EXPECT_GT(CountColour(region, kGreen), 100 * f) << "the line is missing from the cut-out";
    }
    // The mode and edit settings are put back to the fixture's baseline.
    m_view->m_editMode = 0;
    m_view->m_setting.MeasureMode = kFullMode;
}

TEST_F(SuperimposeViewTest, APaneDrawsOnlyWhatItsAlignmentPlacedAndSaysWhyTheRestIsMissing) {
    const QString folder = MakeTestFolder(QStringLiteral("SuperimposeLeftOut"));
    const QRect pane0 = Layer(0).pane;
    const QRect pane1 = Layer(1).pane;
    const int y = pane0.top() + pane0.height() / 2;
    // The whole tracing aligned in the S-N pane (green); the upper jaw of a progress without its
    // plane's landmarks left where it lay, over the S-N pane (blue), and one aligned (green).
    Layer(0).pointSets = {Tracing(1, CColorRef(0x00FF00), {Curve(40, 300, y, GroupUpperJaw)})};
    Aligned(0);
    Layer(1).pointSets = {
        Tracing(1, CColorRef(0x00FF00),
                {Curve(pane1.left() + 40, pane1.right() - 40, pane1.center().y(), GroupUpperJaw)}),
        Tracing(2, CColorRef(0xFF0000), {Curve(40, 300, y + 40, GroupUpperJaw)})};
    // Only progress 1 is aligned. Progress 2 is named in unsupported, which drives the pane's note
    // and keeps it undrawn.
    Layer(1).aligned = {1};
    Layer(1).fitted = true;
    Layer(1).unsupported = {QStringLiteral("Progress 2")};
    // The picture zooms copies through their polar records: take them where the tracings lie.
    for (int i : {0, 1})
        for (CurvedObjectInfo* t : Layer(i).pointSets)
            t->SetScale(m_view->m_zoom);

    const QString path = folder + QStringLiteral("/whole.png");
    const QSize layout = m_view->LayoutRect().size();
    ASSERT_EQ(m_view->SaveViewImage(QRect(QPoint(0, 0), layout), path, QStringLiteral("image/png")), 0);
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    // The saved picture is enlarged, so view rects are mapped into it with a double factor and
    // truncated to whole pixels.
    const double f = double(saved.width()) / layout.width();
    const auto scaled = [f](const QRect& r) {
        return QRect(int(r.left() * f), int(r.top() * f), int(r.width() * f), int(r.height() * f));
    };
    // No blue may appear anywhere, not even in the S-N pane over which progress 2 lies.
    EXPECT_EQ(CountColour(saved, kBlue, saved.rect()), 0) << "the unaligned tracing was drawn";
    EXPECT_GT(CountColour(saved, kGreen, scaled(pane1)), 100) << "the aligned one is missing";
    // The pane says which progress it leaves out and what it needs: red text in its lower part.
    const QRect noteArea = scaled(
        QRect(pane1.left() + 10, pane1.center().y() + 20, pane1.width() - 20, pane1.height() / 2 - 30));
    EXPECT_GT(CountColour(saved, 0xffff0000, noteArea), 20);
    EXPECT_EQ(
        LayerLeftOutNote(Layer(1),
                         [](int i) { return i == 42 ? QStringLiteral("PNS") : QStringLiteral("ANS"); }),
        QStringLiteral(
            "Superimposition plane 'ANS-PNS' leaves out progresses: Progress 2 lacks 'PNS' and 'ANS'."));
    // On screen the same.
    const QImage out = Render(*m_view);
    EXPECT_EQ(CountColour(out, kBlue, out.rect()), 0) << "the unaligned tracing is on screen";
}

TEST_F(SuperimposeViewTest, SaveWritesThePictureAndTheVisibleLayersRegionFiles) {
    const QString folder = MakeTestFolder(QStringLiteral("SuperimposeSave"));
    // Layers 0, 1 and 3 each get a tracing with its own file path, and layer 3 is expected to be
    // hidden.
    for (int i : {0, 1, 3}) {
        CurvedObjectInfo* t = Tracing(1, CColorRef(0x00FF00), {Line(40, 300, 200, GroupUpperJaw)});
        t->filePath = folder + QStringLiteral("/ceph%1.pt").arg(i);
        Layer(i).pointSets = {t};
    }
    m_view->SetModified(true);
    Render(*m_view);
    // A modified view shows " *" after its caption; after saving, the mark must be gone and
    // IsModified false.
    ASSERT_EQ(m_view->GetFrameCaption(), QStringLiteral("Superimposition *"));
    m_view->m_superimposeSavePicker = [&](const QString&, bool) { return folder + QStringLiteral("/s.jpg"); };

    // SaveView returns 1 here. It must write the picture at the picker's path and the region files
    // of the visible layers only.
    EXPECT_EQ(m_frame->SaveView(m_view), 1);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/s.jpg")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/ceph0.pt")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/ceph1.pt")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/ceph3.pt"))) << "a hidden layer was saved";
    EXPECT_EQ(m_view->GetFrameCaption(), QStringLiteral("Superimposition"));
    EXPECT_FALSE(m_view->IsModified());
}

TEST_F(SuperimposeViewTest, HoverSearchesThePaneUnderTheMouseAndSkipsTheBase) {
    const QRect pane1 = Layer(1).pane;
    // Two points 100 px apart in pane 1 each hold an upper-jaw landmark with the same index, one
    // for each progress.
    const QPoint onBase(pane1.left() + 50, pane1.top() + 50);
    const QPoint onOther(pane1.left() + 150, pane1.top() + 50);
    CurvedObjectInfo* base =
        Tracing(1, CColorRef(0x00FF00), {Landmark(onBase.x(), onBase.y(), 41, GroupUpperJaw)});
    // The selected progress is the base, and the hover must skip it.
    base->selected = true;
    CurvedObjectInfo* other =
        Tracing(2, CColorRef(0x00FF00), {Landmark(onOther.x(), onOther.y(), 41, GroupUpperJaw)});
    Layer(1).pointSets = {base, other};
    m_view->m_editMode = 1;
    m_view->m_measureDisplay = 0;

    // sendEvent delivers a buttonless move to the viewport synchronously, so m_pHoverObject is
    // updated when the call returns.
    const auto moveTo = [&](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), m_view->viewport()->mapToGlobal(QPointF(p)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &move);
    };
    moveTo(onOther);
    // The hover is compared by address with the contour inside the progress's objects vector.
    EXPECT_EQ(m_view->m_pHoverObject, &other->objects.front());
    moveTo(onBase);
    EXPECT_EQ(m_view->m_pHoverObject, nullptr) << "the base progress was caught";
    // Hiding the other progress must make the same point catch nothing.
    other->visible = false;
    moveTo(onOther);
    EXPECT_EQ(m_view->m_pHoverObject, nullptr) << "an unchecked progress was caught";
}

TEST_F(SuperimposeViewTest, RightClickDeletesADrivenPointOfTheLayerUnderTheMouse) {
    const QRect pane1 = Layer(1).pane;
    const double y = pane1.top() + 60;
    const double x0 = pane1.left() + 20;
    CurvedObject curve;
    curve.kind = ContourOpenCurve;
    curve.groupMask = GroupUpperJaw;
    curve.modeMask = 1;
    // There are five points: anchors A1 and A2 at the ends and driven points D1 to D3 between
    // them. D2 at (x0+80, y+14) is the target.
    curve.points = {Point("A1", PointAnchor, x0, y), Point("D1", PointDriven, x0 + 40, y + 10),
                    Point("D2", PointDriven, x0 + 80, y + 14), Point("D3", PointDriven, x0 + 120, y + 10),
                    Point("A2", PointAnchor, x0 + 160, y)};
    curve.RebuildPath();
    // The base is selected and empty, so only the other progress's curve can be caught.
    CurvedObjectInfo* base = Tracing(1, CColorRef(0x00FF00), {});
    base->selected = true;
    CurvedObjectInfo* other = Tracing(2, CColorRef(0x0000FF), {curve});
    Layer(1).pointSets = {base, other};
    m_view->m_editMode = 1;
    m_view->m_measureDisplay = 0;
    // Assistant points are shown so that the driven point can be hovered and deleted.
    m_view->m_showAssistantPoints = 1;
    // Cleared first so that the later check proves the deletion itself marks the view modified.
    m_view->SetModified(false);
    CurvedObject& shown = other->objects.front();
    const QPoint driven(static_cast<int>(x0 + 80), static_cast<int>(y + 14));

    const auto moveTo = [&](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), m_view->viewport()->mapToGlobal(QPointF(p)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &move);
    };
    const auto rightClick = [&](QPoint p) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), m_view->viewport()->mapToGlobal(QPointF(p)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view->viewport(), &press);
    };
    // "No" keeps the point.
    moveTo(driven);
    ASSERT_EQ(m_view->m_pHoverObject, &shown);
    Recorder().Clear();
    // The queued false answers the confirmation with "No"; the point count and the unmodified
    // state must stay.
    Recorder().QueueAnswer(false);
    rightClick(driven);
    EXPECT_EQ(Recorder().Questions(), QStringList{QStringLiteral("Delete this assistant point?")});
    EXPECT_EQ(shown.points.size(), 5u);
    EXPECT_FALSE(m_view->IsModified());

    // "Yes" takes it out of the layer's progress, and the layer is to be saved.
    Recorder().Clear();
    Recorder().QueueAnswer(true);
    // The hover is set again before the second click.
    moveTo(driven);
    rightClick(driven);
    EXPECT_EQ(Recorder().Questions(), QStringList{QStringLiteral("Delete this assistant point?")});
    ASSERT_EQ(shown.points.size(), 4u);
    // After D2 is removed, the points are A1, D1, D3, A2, so index 2 is D3.
    EXPECT_EQ(shown.points[2].Name(), QStringLiteral("D3"));
    EXPECT_TRUE(m_view->IsModified());
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(SuperimposeViewTest, MenuOffersThePicturesAndSuperimposeIsOneWindowAtATime) {
    std::unique_ptr<QMenu> menu(m_view->MakeContextMenu());
    ASSERT_TRUE(menu);
    QStringList texts;
    // Only enabled, non-separator entries are collected, so a disabled save item would fail the
    // checks.
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isEnabled())
            texts << a->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Superimposition Image Save as...")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Superimposition Image (No BackGround) Save as...")));
    menu.reset(); // the view owns it and is about to close

    // A signed-in session and a patient with one process "Initial" should make the Superimpose
    // command available.
    SignedIn signedIn;
    CPatientProcess progress;
    progress.ProcessName = QStringLiteral("Initial");
    m_pane->patient.Processes.push_back(progress);
    m_frame->UpdateCommandUI();
    // The command stays disabled while a superimposition view is open.
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_COMPARE)->isEnabled());
    m_frame->CloseAllViews();
    // Deferred deletions are flushed so the closed views are destroyed before the command UI is
    // updated again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_COMPARE)->isEnabled());
    // With no processes, the command is disabled again.
    m_pane->patient.Processes.clear();
    m_frame->UpdateCommandUI();
    EXPECT_FALSE(m_frame->FindCommand(ID_BUTTON_PATIENT_DIGITAL_COMPARE)->isEnabled());
}

} // namespace
