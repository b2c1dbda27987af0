// The head photo merge through the ribbon: the photo placed by its marks, its dialog, its drawing
// over the X-ray, and Cancel Merge giving back the plain view.
#include "DigitizeViewFixture.h"
#include "ViewTestSupport.h"

#include "core/app/PlovitanApp.h"
#include "core/base/CommandIds.h"
#include "core/tracing/Geometry.h"
#include "gui/shell/FrameLinks.h"
#include "gui/view/ThreeLayerOpsDlg.h"
#include "gui/widgets/ReportCtrl.h"
#include "support/TestSupport.h"

#include "../../core/view/DigitizeTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTest>

namespace {

// Index keys of the two landmarks that the merge reads from the tracing. PlaceLandmark and
// FindPointByIndex both take these keys, and the merge message names them 'S.T. Glabella' and
// 'Soft Tissue Menton'.
constexpr int kGlabella = 9;
constexpr int kMenton = 22;

class PlovitanViewMergeTest : public CDigitizeViewTest {
protected:
    // Clears the head-photo picker before the base teardown. The tests install lambdas that
    // capture test-local paths by reference, and no lambda may outlive its test.
    void TearDown() override {
        FrameLinks().pickHeadPhoto = nullptr;
        CDigitizeViewTest::TearDown();
    }
    // An image view at zoom 1 whose tracing holds the two soft-tissue landmarks at a and b.
    CPlovitanView* Start(CZevraPoint a, CZevraPoint b) {
        CPlovitanView* view = OpenView();
        if (!view)
            return nullptr;
        // At zoom 1 a click at view pixel (20, 10) is the same point on the image, so the tests
        // can use plain click positions as photo-mark coordinates.
        view->SetZoom(1.0);
        view->ApplyZoomScale();
        PrepareRecord(view, QStringLiteral("Downs"), kFullMode);
        // PlaceLandmark only creates each landmark. The two assignments after it then put the
        // landmark exactly at a and b, so the expected list cells and photo placement are known
        // numbers.
        CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
        PlaceLandmark(Engine(), tracing, kGlabella, kFullMode);
        PlaceLandmark(Engine(), tracing, kMenton, kFullMode);
        tracing.FindPointByIndex(kGlabella)->pt = a;
        tracing.FindPointByIndex(kMenton)->pt = b;
        return view;
    }
    // Refreshes the frame's command states before the lookup, so the enabled check sees the view's
    // current merge state. A missing or disabled command fails, and the id is shown in the
    // message.
    void Run(int id) {
        m_frame->UpdateCommandUI();
        QAction* command = m_frame->FindCommand(id);
        ASSERT_TRUE(command);
        ASSERT_TRUE(command->isEnabled()) << id;
        command->trigger();
    }
    // Press and release at one spot with no move between them. This is the form a photo mark or a
    // landmark placement takes in the view.
    static void Click(CPlovitanView* view, QPoint pos) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    }
    // Yields null when the view has no merge dialog, or when the dialog is not a
    // CThreeLayerOpsDlg.
    static CThreeLayerOpsDlg* Dialog(CPlovitanView* view) {
        return qobject_cast<CThreeLayerOpsDlg*>(view->m_pMergeDlg);
    }
    // A view with the landmarks at (60, 40) and (70, 140), merging a red 50 x 100 photo.
    CPlovitanView* StartMerge() {
        // The landmarks are 100 apart vertically, twice the gap between the photo marks used in
        // the tests, so placing the photo scales it.
        CPlovitanView* view = Start(CZevraPoint(60, 40), CZevraPoint(70, 140));
        if (!view)
            return nullptr;
        m_photoPath = MakeImage(QStringLiteral("face.png"), 50, 100, QColor(255, 0, 0));
        // The picker reads m_photoPath through this, so the lambda stays valid after StartMerge
        // returns. TearDown still clears it.
        FrameLinks().pickHeadPhoto = [this](const QString&) { return m_photoPath; };
        Run(ID_BUTTON_PATIENT_DIGITAL_THREE_LAYERS);
        return view;
    }

    // Path of the generated red photo, kept on the fixture for the picker lambda.
    QString m_photoPath;
};

// Covers the whole merge: load, the dialog list, two marks, drawing and saving, the transparency
// sliders, zoom, and finally Cancel Merge restoring the first render exactly.
TEST_F(PlovitanViewMergeTest, MarksPlaceThePhotoOnTheLandmarksAndCancelGivesThePlainViewBack) {
    CPlovitanView* view = Start(CZevraPoint(60, 40), CZevraPoint(70, 140));
    ASSERT_TRUE(view);
    // Rendered before any photo exists, for the pixel-for-pixel comparison after Cancel Merge.
    const QImage plain = Render(*view);
    const QString photo = MakeImage(QStringLiteral("face.png"), 50, 100, QColor(255, 0, 0));
    FrameLinks().pickHeadPhoto = [&](const QString&) { return photo; };

    // After the merge command the view is in kind 2 with mark editing on, and the dialog is shown
    // at once.
    Run(ID_BUTTON_PATIENT_DIGITAL_THREE_LAYERS);
    ASSERT_TRUE(view->HasHeadPhoto());
    EXPECT_EQ(view->GetViewKind(), 2);
    EXPECT_EQ(view->m_mergeEditing, 1);
    CThreeLayerOpsDlg* dialog = Dialog(view);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Row 0 shows the tracing's landmarks, each coordinate padded to width 4, so 60 becomes "
    // 60".
    EXPECT_EQ(dialog->MergeList()->GetCellText(0, 3), QStringLiteral("(  60,  40)"));
    EXPECT_EQ(dialog->MergeList()->GetCellText(0, 4), QStringLiteral("(  70, 140)"));

    // The photo's own glabella and menton as they lie where it was loaded.
    const QSizeF size = view->HeadPhotoSize();
    // The inverse of the transform at load time turns the two click positions into points on the
    // photo itself. They can then be followed after the marks move the photo.
    const QTransform loaded = HeadPhotoTransform(view->m_photo, size);
    const QPointF photoGlabella = loaded.inverted().map(QPointF(20, 10));
    const QPointF photoMenton = loaded.inverted().map(QPointF(25, 60));
    Click(view, QPoint(20, 10));
    Click(view, QPoint(25, 60));
    // The two clicks set glabella, then menton, and the photo is moved, scaled and turned so those
    // photo points meet (60, 40) and (70, 140).
    const QTransform placed = HeadPhotoTransform(view->m_photo, size);
    const QPointF g = placed.map(photoGlabella), m = placed.map(photoMenton);
    EXPECT_NEAR(g.x(), 60, 1e-6);
    EXPECT_NEAR(g.y(), 40, 1e-6);
    EXPECT_NEAR(m.x(), 70, 1e-6);
    EXPECT_NEAR(m.y(), 140, 1e-6);
    EXPECT_TRUE(view->IsModified());
    // The photo row's mark cells stay empty until the next draw fills them.
    EXPECT_EQ(dialog->MergeList()->GetCellText(1, 3), QString()); // filled when drawn
    const QImage merged = Render(*view);
    EXPECT_EQ(dialog->MergeList()->GetCellText(1, 3), QStringLiteral("(  60,  40)"));
    // Half transparent red over the grey X-ray.
    const QRgb over = merged.pixel(QPoint(66, 90) - view->ClientToLogical(QPoint(0, 0)));
    EXPECT_GT(qRed(over), qGreen(over) + 40);

    // The finished picture of the progress carries the photo too.
    const QString saved = MakeTestFolder(QStringLiteral("merge-save")) + QStringLiteral("/Ceph.png");
    // The saved picture is in logical coordinates, so no scroll offset applies.
    ASSERT_TRUE(view->SaveRenderedImage(saved, QStringLiteral("image/png")));
    const QRgb written = QImage(saved).pixel(66, 90);
    EXPECT_GT(qRed(written), qGreen(written) + 40);
    // The marks that placed it are not part of the picture.
    const QRgb onMark = QImage(saved).pixel(60, 40);
    // The pixel at the glabella still shows the red photo strongly, which checks that no mark
    // drawing covers it.
    EXPECT_GT(qRed(onMark), 60);

    // The sliders set the transparency at once; 100 % hides the photo.
    dialog->Slider(CThreeLayerOpsDlg::kPhotoSlider)->setValue(100);
    EXPECT_EQ(view->m_photoOpacity, 0.0);
    EXPECT_EQ(dialog->Tip(CThreeLayerOpsDlg::kPhotoSlider)->text(), QStringLiteral("100%"));
    dialog->Slider(CThreeLayerOpsDlg::kXraySlider)->setValue(30);
    EXPECT_NEAR(view->m_xrayOpacity, 0.7, 1e-6);
    // Sets 0 and 50 back, giving opacities 1.0 and 0.5, the values expected after Cancel Merge.
    dialog->Slider(CThreeLayerOpsDlg::kXraySlider)->setValue(0);
    dialog->Slider(CThreeLayerOpsDlg::kPhotoSlider)->setValue(50);

    // The photo follows the zoom like the tracing does.
    view->SetZoom(2.0);
    view->ApplyZoomScale();
    // The photo menton sits on (70, 140) at zoom 1, so at zoom 2 it maps to (140, 280).
    const QPointF zoomed = HeadPhotoTransform(view->m_photo, size).map(photoMenton);
    EXPECT_NEAR(zoomed.x(), 140, 1e-6);
    EXPECT_NEAR(zoomed.y(), 280, 1e-6);
    // Back at zoom 1, so the final render can equal the first.
    view->SetZoom(1.0);
    view->ApplyZoomScale();

    // Cancel Merge drops the photo and the dialog, puts both marks back to unset and leaves view
    // kind 0.
    Run(ID_BUTTON_MERGE_CANCEL);
    EXPECT_FALSE(view->HasHeadPhoto());
    EXPECT_EQ(view->GetViewKind(), 0);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(view->m_photo.glabella, kUnsetHeadPhotoMark);
    EXPECT_EQ(view->m_photo.menton, kUnsetHeadPhotoMark);
    EXPECT_EQ(view->m_xrayOpacity, 1.0);
    EXPECT_EQ(view->m_photoOpacity, 0.5);
    EXPECT_EQ(Render(*view), plain);
}

// Each case opens its own view with only some of the two landmarks. The case checks that the
// second mark alone reports the missing ones, and that the glabella step still happens when its
// landmark exists.
TEST_F(PlovitanViewMergeTest, WithoutTheSoftTissueLandmarksTheSecondMarkSaysWhatTheMergeNeeds) {
    const struct {
        const char* what;
        bool glabella, menton;
        const char* missing; // empty: no message
    } cases[] = {
        {"neither", false, false, "S.T. Glabella, Soft Tissue Menton"},
        {"no menton", true, false, "Soft Tissue Menton"},
        {"no glabella", false, true, "S.T. Glabella"},
        {"both", true, true, ""},
    };
    // Each pass ends with Cancel Merge, so the next case starts without a photo.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPlovitanView* view = OpenView();
        ASSERT_TRUE(view);
        view->SetZoom(1.0);
        view->ApplyZoomScale();
        PrepareRecord(view, QStringLiteral("Downs"), kFullMode);
        CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
        if (c.glabella) {
            PlaceLandmark(Engine(), tracing, kGlabella, kFullMode);
            tracing.FindPointByIndex(kGlabella)->pt = CZevraPoint(60, 40);
        }
        if (c.menton) {
            PlaceLandmark(Engine(), tracing, kMenton, kFullMode);
            tracing.FindPointByIndex(kMenton)->pt = CZevraPoint(70, 140);
        }
        const QString photo = MakeImage(QStringLiteral("face.png"), 50, 100, QColor(255, 0, 0));
        FrameLinks().pickHeadPhoto = [&](const QString&) { return photo; };
        Run(ID_BUTTON_PATIENT_DIGITAL_THREE_LAYERS);
        ASSERT_TRUE(view->HasHeadPhoto());
        // Cleared so that only messages from the two clicks are compared.
        Recorder().Clear();
        Click(view, QPoint(20, 10));
        EXPECT_TRUE(Recorder().Messages().isEmpty()) << "the first mark alone asks for nothing";
        Click(view, QPoint(25, 60));
        // The first character of missing decides between the case's text put into the message and
        // an empty list.
        const QStringList expected =
            *c.missing
                ? QStringList{QStringLiteral("The merge needs the landmarks 'S.T. Glabella' and 'Soft Tissue "
                                             "Menton' in the tracing; missing: %1")
                                  .arg(QLatin1String(c.missing))}
                : QStringList{};
        EXPECT_EQ(Recorder().Messages(), expected);
        // The step whose landmark is there is still made.
        EXPECT_EQ(view->m_photo.glabella == CZevraPoint(60, 40), c.glabella);
        Run(ID_BUTTON_MERGE_CANCEL);
    }
}

// The merge starts on a tracing with no soft-tissue landmarks. The test then follows the dialog's
// two rows and the view's prompt as landmarks and marks appear, through Cancel Merge and a second
// photo.
TEST_F(PlovitanViewMergeTest, ListAndPromptFollowTheMarksAndTheTracing) {
    CPlovitanView* view = OpenView();
    ASSERT_TRUE(view);
    view->SetZoom(1.0);
    view->ApplyZoomScale();
    PrepareRecord(view, QStringLiteral("Downs"), kFullMode);
    const QString photo = MakeImage(QStringLiteral("face.png"), 50, 100, QColor(255, 0, 0));
    FrameLinks().pickHeadPhoto = [&](const QString&) { return photo; };
    Run(ID_BUTTON_PATIENT_DIGITAL_THREE_LAYERS);
    CThreeLayerOpsDlg* dialog = Dialog(view);
    ASSERT_TRUE(dialog);
    CReportCtrl* list = dialog->MergeList();
    // Joins the two mark columns of a row with "|", so an empty row reads "|".
    const auto points = [list](int row) {
        return list->GetCellText(row, 3) + "|" + list->GetCellText(row, 4);
    };
    EXPECT_EQ(points(0), "|");
    EXPECT_EQ(points(1), "|") << "marks not set yet show nothing";

    // The tracing gets its soft-tissue landmarks while the merge is open: the X-ray row shows them.
    CurvedObjectInfo& tracing = *view->m_setting.pCurrentTracing;
    PlaceLandmark(Engine(), tracing, kGlabella, kFullMode);
    PlaceLandmark(Engine(), tracing, kMenton, kFullMode);
    tracing.FindPointByIndex(kGlabella)->pt = CZevraPoint(60, 40);
    tracing.FindPointByIndex(kMenton)->pt = CZevraPoint(70, 140);
    // The list cells are refreshed by drawing, so a render comes before each check of the list.
    Render(*view);
    EXPECT_EQ(points(0), "(  60,  40)|(  70, 140)");

    // Each click's prompt follows at once, without waiting for the mouse to move.
    CDigitizeViewTest::Move(view, QPoint(20, 10));
    EXPECT_TRUE(view->m_mergePrompt.endsWith("'Soft Tissue Glabella'"));
    Click(view, QPoint(20, 10));
    // The prompt changes on the click itself, with no mouse move between.
    EXPECT_TRUE(view->m_mergePrompt.endsWith("rotation point of head picture: 'Soft Tissue Menton'"));
    Click(view, QPoint(25, 60));
    EXPECT_EQ(view->m_mergePrompt, QString()) << "both marks are placed, and moved onto the landmarks";
    Render(*view);
    EXPECT_EQ(points(1), "(  60,  40)|(  70, 140)");

    // Cancel Merge and another photo: the old marks are gone from the list too.
    Run(ID_BUTTON_MERGE_CANCEL);
    Run(ID_BUTTON_MERGE_IMPORT_ANOTHER_HEAD);
    ASSERT_TRUE(view->HasHeadPhoto());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(points(1), "|");
    EXPECT_EQ(points(0), "(  60,  40)|(  70, 140)");
    Render(*view);
    EXPECT_EQ(points(1), "|");
}

// Return and Enter, sent to the dialog, its list and a slider, each hide the dialog. That is six
// hides in all. The photo and the dialog object stay, and the merge command shows the dialog again
// before the next key.
TEST_F(PlovitanViewMergeTest, EnterHidesTheDialogAndMergeShowsItAgain) {
    CPlovitanView* view = StartMerge();
    ASSERT_TRUE(view);
    CThreeLayerOpsDlg* dialog = Dialog(view);
    ASSERT_TRUE(dialog);
    // Enter on the window itself, and from the controls that don't use it.
    QWidget* const targets[] = {dialog, dialog->MergeList(), dialog->Slider(CThreeLayerOpsDlg::kXraySlider)};
    for (QWidget* target : targets) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            ASSERT_TRUE(dialog->isVisible());
            QTest::keyClick(target, key);
            EXPECT_FALSE(dialog->isVisible()) << target->metaObject()->className() << " " << key;
            EXPECT_EQ(Dialog(view), dialog) << "the window stays with its view";
            EXPECT_TRUE(view->HasHeadPhoto()) << "hiding the window ends no merge";
            Run(ID_BUTTON_PATIENT_DIGITAL_THREE_LAYERS);
        }
    }
    EXPECT_TRUE(dialog->isVisible());
}

// Hot-tracking row 1 and moving it up puts the item with data 1 first. That turns mark editing
// off, so a click sets no glabella. Moving it back down turns editing on again.
TEST_F(PlovitanViewMergeTest, HeadPictureBelowTheXrayStopsMarkEditingAndHideLineHidesTheTracing) {
    CPlovitanView* view = StartMerge();
    ASSERT_TRUE(view);
    CThreeLayerOpsDlg* dialog = Dialog(view);
    ASSERT_TRUE(dialog);
    dialog->OnHotTrackMergeList(1);
    dialog->MoveCurrentRowUp();
    EXPECT_EQ(dialog->MergeList()->GetRowData(0), 1u);
    EXPECT_EQ(dialog->MergeList()->GetCellText(0, 1), QStringLiteral("1"));
    EXPECT_EQ(view->m_mergeEditing, 0);
    Click(view, QPoint(20, 10));
    EXPECT_EQ(view->m_photo.glabella, kUnsetHeadPhotoMark);
    dialog->OnHotTrackMergeList(0);
    dialog->MoveCurrentRowDown();
    EXPECT_EQ(view->m_mergeEditing, 1);

    // Each click of the hide-line box toggles the tracing lines between 0 and 1.
    dialog->HideLine()->click();
    EXPECT_EQ(view->m_showTracingLines, 0);
    dialog->HideLine()->click();
    EXPECT_EQ(view->m_showTracingLines, 1);
}

TEST_F(PlovitanViewMergeTest, UnreadablePhotoGivesAMessageAndLeavesTheView) {
    CPlovitanView* view = Start(CZevraPoint(60, 40), CZevraPoint(70, 140));
    ASSERT_TRUE(view);
    // MakeImage gives a real file path with a .jpg name. The file is then overwritten with bytes
    // that are no image, so loading it fails.
    const QString broken = MakeImage(QStringLiteral("broken.jpg"), 4, 4, Qt::red);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("no picture");
    file.close();
    FrameLinks().pickHeadPhoto = [&](const QString&) { return broken; };
    Recorder().Clear();
    Run(ID_BUTTON_PATIENT_DIGITAL_THREE_LAYERS);
    // A failed load leaves no photo, view kind 0 and no dialog, and gives exactly one message.
    EXPECT_FALSE(view->HasHeadPhoto());
    EXPECT_EQ(view->GetViewKind(), 0);
    EXPECT_FALSE(view->HasMergeDialog());
    EXPECT_EQ(Recorder().Messages(), QStringList{QStringLiteral("The head picture can not be read.")});
}

} // namespace
