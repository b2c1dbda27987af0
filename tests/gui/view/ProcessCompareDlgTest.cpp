// The superimposition dialog over a real superimposition view: loading the patient's progresses
// through their region files, the rows and what each control does to every layer's tracings.
#include "DigitizeViewFixture.h"

#include "core/app/PlovitanApp.h"
#include "core/database/Patient.h"
#include "core/pointfile/PointFileWriter.h"
#include "core/tracing/Geometry.h"
#include "core/view/NamedColors.h"
#include "core/view/SuperimposeLayer.h"
#include "core/view/SuperimposeProgress.h"
#include "gui/shell/ChildFrame.h"
#include "gui/view/ProcessCompareDlg.h"
#include "gui/widgets/ColorPickerCB.h"
#include "gui/widgets/MyMFCButton.h"
#include "gui/widgets/ReportCtrl.h"
#include "support/TestSupport.h"

#include "../../core/view/SuperimposeTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

using Spoil = std::function<void(CurvedObjectInfo&)>;

// Removes every curved object carrying the given landmark index. The progress built from that
// tracing then lacks that landmark.
void DropLandmark(CurvedObjectInfo& t, int index) {
    t.objects.remove_if([index](const CurvedObject& c) { return c.landmarkIndex == index; });
}

class ProcessCompareDlgTest : public CDigitizeViewTest {
protected:
    // The static counter gives each test's patient its own name. Region files written under an
    // earlier test's patient therefore cannot be found and reused.
    void SetUp() override {
        CDigitizeViewTest::SetUp();
        static int made = 0;
        m_patient.PatientName = QStringLiteral("compare-%1").arg(++made);
    }

    // A progress of the patient whose point file holds the face moved by `move`.
    void AddProgress(const QString& name, const Transform& move, const Spoil& spoil = nullptr,
                     int measureMode = 1, bool withFile = true) {
        // ProcessIndex is the 1-based position in the patient's record. It is also the key by
        // which rows and tracings are matched, and it numbers the image name ceph<n>.jpg.
        CPatientProcess p;
        p.PatientName = m_patient.PatientName;
        p.ProcessName = name;
        p.ProcessIndex = static_cast<int>(m_patient.Processes.size()) + 1;
        p.ImagePath = QStringLiteral("ceph%1.jpg").arg(p.ProcessIndex);
        p.PtPath = QStringLiteral("ceph.pt");
        // With withFile false, the progress is recorded in the patient but no point file is
        // written, which is how a progress with missing data is made.
        if (withFile) {
            ASSERT_TRUE(QDir().mkpath(p.GetProcessDir()));
            CurvedObjectInfo face = FaceTracing(p.ProcessIndex, move);
            // The spoiler changes the tracing before it is saved, so the file itself lacks what
            // the spoiler removed.
            if (spoil)
                spoil(face);
            PointFileViewRecord record;
            // The measure mode is stored in the file's view record. Mode 2 is used later to make a
            // simple-mode progress.
            record.measureMode = measureMode;
            ASSERT_EQ(SavePointFile({&face}, p.GetPointFilePath(), record, 1.0), PointFileWritten);
        }
        m_patient.Processes.push_back(p);
    }
    // Three progresses whose faces differ by distinct transforms, so superimposing them needs real
    // alignment. Only the second progress can be spoiled.
    void AddThree(const Spoil& spoilSecond = nullptr) {
        AddProgress(QStringLiteral("Initial"), Identity);
        AddProgress(QStringLiteral("Progress I"), Similarity(17, 1.3, 55, -20), spoilSecond);
        AddProgress(QStringLiteral("Final"), Similarity(-8, 0.8, -30, 40));
    }

    // A superimposition window with its dialog, as the main window opens it.
    CProcessCompareDLg* OpenDialog() {
        // An empty path gives a superimposition window. Events are processed after the window is
        // made and again after the dialog is made, so both are shown before the tests read their
        // geometry.
        CChildFrame* frame = m_frame->CreateDocumentWindow(QString());
        if (!frame)
            return nullptr;
        QCoreApplication::processEvents();
        m_view = dynamic_cast<CPlovitanView*>(frame->GetView());
        // Any failure returns null, which each test turns into an ASSERT failure.
        if (!m_view || !m_view->CreateCompareDialog(m_patient, m_frame.get()))
            return nullptr;
        QCoreApplication::processEvents();
        return qobject_cast<CProcessCompareDLg*>(m_view->m_pCompareDlg);
    }

    std::vector<superimpose_layer_def>& Layers() { return m_view->Layers(); }
    CurvedObjectInfo* Tracing(size_t layer, int key) {
        return FindPointSetByOwner(Layers()[layer].pointSets, key);
    }
    std::vector<int> LayerKeys(size_t layer) {
        std::vector<int> keys;
        for (const CurvedObjectInfo* t : Layers()[layer].pointSets)
            keys.push_back(t->progressIndex);
        return keys;
    }
    // The largest distance of a landmark in any tracing of the layer from the first tracing's.
    double Spread(size_t layer, int landmark) {
        const std::list<CurvedObjectInfo*>& sets = Layers()[layer].pointSets;
        double worst = 0;
        for (const CurvedObjectInfo* t : sets)
            worst = std::max(worst, Distance(At(*t, landmark), At(*sets.front(), landmark)));
        return worst;
    }
    // The rectangle is in the list viewport's coordinates, which is what mouse events and the
    // combo box geometry use.
    static QRect Cell(CProcessCompareDLg* dialog, int row, int column) {
        return dialog->ProgressList()->visualRect(dialog->ProgressList()->model()->index(row, column));
    }
    // The move event is sent straight to the viewport, so the hot row changes without moving the
    // real cursor.
    static void Hover(CProcessCompareDLg* dialog, QPoint pos) {
        QWidget* target = dialog->ProgressList()->viewport();
        QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
    // dialog's handler as a user's choice would.
    static void Choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    CPatient m_patient;
    CPlovitanView* m_view = nullptr;
};

// The dialog goes 10 pixels inside the main window's lower right corner when that fits. Otherwise
// it is moved so its frame stays within the screen's available area.
TEST_F(ProcessCompareDlgTest, OpensInTheMainWindowsLowerRightCornerAndOnTheScreen) {
    AddThree();
    const QRect area = m_frame->screen()->availableGeometry();
    struct Case {
        const char* what;
        QRect main; // the main window's client area
        bool cornered;
    } cases[] = {
        {"a main window on the screen", QRect(area.topLeft() + QPoint(20, 20), area.size() - QSize(60, 60)),
         true},
        {"a main window taller and wider than the screen",
         QRect(area.topLeft(), area.size() + QSize(400, 300)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second case makes the main window larger than the screen, so the corner placement
        // would push the dialog off screen. That case checks only the containment.
        m_frame->setGeometry(c.main);
        QCoreApplication::processEvents();
        CProcessCompareDLg* dialog = OpenDialog();
        ASSERT_TRUE(dialog);
        const QRect frame = dialog->frameGeometry();
        EXPECT_TRUE(area.contains(frame));
        if (c.cornered) {
            // The frame 10 pixels inside the main window's lower right corner.
            const QPoint corner = m_frame->mapToGlobal(QPoint(m_frame->width(), m_frame->height()));
            // The mapped point lies one pixel past the window's last pixel, and QRect::bottomRight
            // is inclusive. A 10-pixel gap therefore shows up as 11.
            EXPECT_EQ(corner - frame.bottomRight(), QPoint(11, 11));
        }
        // The window is closed and its deferred deletion is forced, so the next case opens a fresh
        // window and dialog.
        m_frame->FindFrame(m_view)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The first opening writes each progress's region files and records the folder in the progress. A
// second opening only reads them. Alignment follows the chosen plane, and repeating a plane click
// does nothing.
TEST_F(ProcessCompareDlgTest, OpeningMakesRegionFilesOnceAndAlignsOnTheChosenPlane) {
    AddThree();
    CProcessCompareDLg* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('\n').toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->RowKeys(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(m_view->IsModified());
    EXPECT_EQ(m_view->m_shownGroups, 15);
    EXPECT_FALSE(m_view->m_zoomWhileRotating);
    EXPECT_FALSE(dialog->EnableEditBox()->isChecked());

    // Eight region files per progress, in the folder now recorded in the patient's record.
    QStringList files;
    for (const CPatientProcess& p : m_patient.Processes) {
        const QString stage = p.AppendStageFolder(m_patient.GetSuperimposeDir());
        EXPECT_EQ(p.SuperimposeDir, stage);
        // There are eight region files per progress, one per region, so three progresses give the
        // 24 checked below.
        for (const QString& path : RegionFilePaths(RegionFilePrefix(stage, p.ImagePath))) {
            EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
            files << path;
        }
    }
    ASSERT_EQ(files.size(), 24);
    for (const superimpose_layer_def& layer : Layers())
        EXPECT_EQ(layer.pointSets.size(), 3u) << layer.region.name.toStdString();

    // The whole-tracing layer sits on the SN plane: the faces coincide.
    EXPECT_LT(Spread(0, 6), 1e-6);
    EXPECT_LT(Spread(0, 7), 1e-6);
    EXPECT_LT(Spread(0, 3), 1e-6);
    EXPECT_TRUE(dialog->SnPlaneButton()->isChecked());
    // The plane's landmark names appear in the read-only translation and rotation fields.
    EXPECT_EQ(dialog->TranslationEdit()->text(), Engine().GetPointNameByIndex(6));
    EXPECT_EQ(dialog->RotationEdit()->text(), Engine().GetPointNameByIndex(7));
    EXPECT_FALSE(dialog->TranslationEdit()->isEnabled());
    // Every layer lies inside its pane.
    for (int i = 0; i < 3; ++i) {
        const superimpose_layer_def& layer = Layers()[static_cast<size_t>(i)];
        EXPECT_FALSE(layer.pane.isEmpty());
        EXPECT_TRUE(layer.pane.contains(layer.bounds)) << layer.region.name.toStdString();
    }

    // FH plane: landmarks 2 and 3 carry the alignment; a second click changes nothing.
    dialog->FhPlaneButton()->click();
    EXPECT_EQ(dialog->PlaneFlag(), 0);
    EXPECT_EQ(Layers()[0].region.translationLandmark, 2);
    EXPECT_LT(Spread(0, 2), 1e-6);
    EXPECT_LT(Spread(0, 3), 1e-6);
    EXPECT_EQ(dialog->TranslationEdit()->text(), Engine().GetPointNameByIndex(2));
    EXPECT_EQ(dialog->RotationEdit()->text(), Engine().GetPointNameByIndex(3));
    const std::vector<CZevraPoint> before = Positions(*Tracing(0, 2));
    // Progress 2's tracing is shifted 5 pixels by hand. Clicking FH again must leave it shifted,
    // because a click on the plane already chosen does not realign.
    Tracing(0, 2)->Translate(CZevraPoint(At(*Tracing(0, 2), 2).x + 5, At(*Tracing(0, 2), 2).y));
    const std::vector<CZevraPoint> moved = Positions(*Tracing(0, 2));
    dialog->FhPlaneButton()->click();
    EXPECT_EQ(MaxShift(Positions(*Tracing(0, 2)), moved), 0.0);
    // Switching to SN realigns from the data. The 5-pixel shift is undone and progress 2 returns
    // to where FH had placed it.
    dialog->SnPlaneButton()->click();
    EXPECT_EQ(dialog->PlaneFlag(), 1);
    EXPECT_LT(Spread(0, 6), 1e-6);
    EXPECT_LT(Spread(0, 7), 1e-6);
    EXPECT_LT(MaxShift(Positions(*Tracing(0, 2)), before), 1e-6);
    EXPECT_EQ(dialog->TranslationEdit()->text(), Engine().GetPointNameByIndex(6));

    // Esc leaves the window open.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());

    // A second opening reads the files and writes none.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    CProcessCompareDLg* second = OpenDialog();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->RowKeys(), (std::vector<int>{1, 2, 3}));
    for (const QString& path : files)
        EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch())
            << path.toStdString();
    EXPECT_LT(Spread(0, 6), 1e-6);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('\n').toStdString();
}

// Each row's colour and the first-five-visible rule come from its position among the progresses.
// Each column and colour is checked against the tracing of that progress in every layer.
TEST_F(ProcessCompareDlgTest, RowsTakeStageColoursAndTheFirstFiveAreShown) {
    const char* names[] = {"Initial", "Progress I", "Progress II", "Final", "Retention", "Extra"};
    for (size_t i = 0; i < 6; ++i)
        AddProgress(QString::fromLatin1(names[i]), Similarity(3.0 * i, 1.0 + 0.05 * i, 4.0 * i, 0));
    CProcessCompareDLg* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    CReportCtrl* list = dialog->ProgressList();
    ASSERT_EQ(list->CountRowsInState(REPORT_ROW_ALL), 6);
    // The expected colours, row by row, for the six progresses.
    const uint32_t colours[] = {0x000000, 0x00FF00, 0x00FF00, 0x0000FF, 0xFF0000, 0xBE9270};
    for (int row = 0; row < 6; ++row) {
        const int key = row + 1;
        EXPECT_EQ(list->GetCellText(row, 1), QString::number(row + 1));
        EXPECT_EQ(list->GetCellText(row, 3), QString::fromLatin1(names[row]));
        EXPECT_EQ(list->GetCellText(row, 4), QStringLiteral("ceph%1.jpg").arg(key));
        EXPECT_EQ(list->GetCellBackColor(row, 2).value_or(CColorRef(1)).value, colours[row]) << names[row];
        // Only the first five rows start checked. The sixth's tracings exist in every layer but
        // are not drawn.
        EXPECT_EQ(list->GetRowCheck(row), row < 5) << names[row];
        for (size_t layer = 0; layer < Layers().size(); ++layer) {
            CurvedObjectInfo* t = Tracing(layer, key);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->colors[SlotLines].value, colours[row]) << names[row];
            EXPECT_EQ(t->widths[SlotLines], 3);
            EXPECT_EQ(t->visible, row < 5) << names[row] << " layer " << layer;
        }
    }
    // The hidden sixth progress is brought to the common scale all the same.
    EXPECT_LT(Spread(0, 6), 1e-6);
    EXPECT_LT(Spread(0, 7), 1e-6);

    // Checking the sixth shows it in every layer; unchecking the first hides it.
    list->SetRowCheck(5, true);
    list->SetRowCheck(0, false);
    for (size_t layer = 0; layer < Layers().size(); ++layer) {
        EXPECT_TRUE(Tracing(layer, 6)->visible);
        EXPECT_FALSE(Tracing(layer, 1)->visible);
    }

    // One width for every progress.
    EXPECT_EQ(dialog->LineWidthCombo()->currentText(), QStringLiteral("Middle"));
    // A width chosen in the combo box is applied to every tracing of every layer: Thick++ gives 6
    // and Thin- gives 1.
    for (const auto& [text, level] : {std::pair{"Thick++", 6}, std::pair{"Thin-", 1}}) {
        Choose(dialog->LineWidthCombo(), QString::fromLatin1(text));
        for (const superimpose_layer_def& layer : Layers())
            for (const CurvedObjectInfo* t : layer.pointSets)
                EXPECT_EQ(t->widths[SlotLines], level) << text;
    }
}

// Clicking a colour cell places the colour combo box exactly over the cell. A chosen colour goes
// to the cell's background and to that progress's lines in every layer, and no other progress
// changes.
TEST_F(ProcessCompareDlgTest, ColourCellOpensTheComboAndRecoloursTheProgress) {
    AddThree();
    CProcessCompareDLg* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    CReportCtrl* list = dialog->ProgressList();
    const QRect cell = Cell(dialog, 1, 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    CColorPickerCB* combo = dialog->ColorCombo();
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->geometry(), cell);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Green"));

    Choose(combo, QStringLiteral("Gold"));
    EXPECT_EQ(list->GetCellBackColor(1, 2).value_or(CColorRef(1)).value, 0x0EC9FFu);
    for (size_t layer = 0; layer < Layers().size(); ++layer) {
        EXPECT_EQ(Tracing(layer, 2)->colors[SlotLines].value, 0x0EC9FFu);
        EXPECT_EQ(Tracing(layer, 1)->colors[SlotLines].value, 0u);
    }

    // Losing the focus with the cursor still over the cell keeps the box; elsewhere it goes.
    QCursor::setPos(list->viewport()->mapToGlobal(cell.center()));
    ASSERT_EQ(list->viewport()->mapFromGlobal(QCursor::pos()), cell.center());
    dialog->OnCbnKillfocusLayerColor();
    EXPECT_TRUE(combo->isVisible());
    // With the cursor far from the cell, losing focus hides the box and keeps the colour currently
    // selected, Purple, as the cell's colour name.
    QCursor::setPos(list->viewport()->mapToGlobal(cell.bottomRight() + QPoint(200, 200)));
    combo->setCurrentIndex(combo->findText(QStringLiteral("Purple")));
    dialog->OnCbnKillfocusLayerColor();
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(dialog->GetCellColorName(1, 2), QStringLiteral("Purple"));
}

// The base combo box lists each progress as "name - image". Each layer marks the base progress's
// tracing as selected, so eight layers give eight matching keys.
TEST_F(ProcessCompareDlgTest, BaseLayerReorderAndRefresh) {
    AddThree();
    CProcessCompareDLg* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    CReportCtrl* list = dialog->ProgressList();
    QComboBox* base = dialog->BaseLayerCombo();
    ASSERT_EQ(base->count(), 3);
    EXPECT_EQ(base->itemText(0), QStringLiteral("Initial - ceph1.jpg"));
    EXPECT_EQ(base->itemText(2), QStringLiteral("Final - ceph3.jpg"));
    EXPECT_EQ(base->currentIndex(), 0);
    EXPECT_EQ(dialog->BaseKey(), 1);
    auto baseKeys = [&] {
        std::vector<int> keys;
        for (size_t layer = 0; layer < Layers().size(); ++layer)
            for (const CurvedObjectInfo* t : Layers()[layer].pointSets)
                if (t->selected)
                    keys.push_back(t->progressIndex);
        return keys;
    };
    EXPECT_EQ(baseKeys(), std::vector<int>(8, 1));
    Choose(base, QStringLiteral("Final - ceph3.jpg"));
    EXPECT_EQ(dialog->BaseKey(), 3);
    EXPECT_EQ(baseKeys(), std::vector<int>(8, 3));
    // Choosing the current base again leaves the selection as it is.
    Choose(base, QStringLiteral("Final - ceph3.jpg"));
    EXPECT_EQ(baseKeys(), std::vector<int>(8, 3));

    // The buttons cover the two halves of the hovered row's "Layer" cell; the colour column hides them.
    const QRect layerCell = Cell(dialog, 2, 1);
    Hover(dialog, layerCell.center());
    EXPECT_EQ(dialog->HotRow(), 2);
    EXPECT_TRUE(dialog->UpButton()->isVisible());
    EXPECT_EQ(dialog->UpButton()->geometry().left(), layerCell.left());
    EXPECT_EQ(dialog->DownButton()->geometry().right(), layerCell.right());
    EXPECT_EQ(dialog->UpButton()->geometry().width() + dialog->DownButton()->geometry().width(),
              layerCell.width());
    Hover(dialog, Cell(dialog, 2, 2).center());
    EXPECT_FALSE(dialog->UpButton()->isVisible());
    EXPECT_FALSE(dialog->DownButton()->isVisible());

    // Up: the third progress passes the second in the rows and in every layer.
    Hover(dialog, layerCell.center());
    // Moving a row changes the order of the rows and of every layer's tracings alike. The number
    // column is rewritten as 1 to 3 in the new order.
    QTest::mouseClick(dialog->UpButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->RowKeys(), (std::vector<int>{1, 3, 2}));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list->GetCellText(row, 1), QString::number(row + 1));
    for (size_t layer = 0; layer < Layers().size(); ++layer)
        EXPECT_EQ(LayerKeys(layer), (std::vector<int>{1, 3, 2})) << layer;
    Hover(dialog, Cell(dialog, 0, 1).center());
    QTest::mouseClick(dialog->DownButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->RowKeys(), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(LayerKeys(5), (std::vector<int>{3, 1, 2}));
    // A sort by a header click reorders the layers and the numbers as well.
    list->SortByColumn(3, false); // "Progress": Progress I, Initial, Final
    EXPECT_EQ(dialog->RowKeys(), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(LayerKeys(0), (std::vector<int>{2, 1, 3}));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list->GetCellText(row, 1), QString::number(row + 1));

    // After the layers were emptied, a refresh loads everything again in the record's order.
    list->SetRowCheck(2, false);
    m_view->ClearLayerPointSets();
    ASSERT_TRUE(m_view->Layers()[0].pointSets.empty());
    // The refresh rebuilds the rows, base list and layers from the patient's record in index
    // order. It resets the base to the first progress, realigns, and leaves the view unmodified.
    m_view->RefreshLayerList();
    EXPECT_EQ(dialog->RowKeys(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(base->count(), 3);
    EXPECT_EQ(dialog->BaseKey(), 1);
    for (size_t layer = 0; layer < Layers().size(); ++layer) {
        EXPECT_EQ(LayerKeys(layer), (std::vector<int>{1, 2, 3})) << layer;
        for (int key = 1; key <= 3; ++key)
            EXPECT_TRUE(Tracing(layer, key)->visible);
    }
    EXPECT_LT(Spread(0, 6), 1e-6);
    EXPECT_LT(Spread(2, 29), 1e-6);
    EXPECT_FALSE(m_view->IsModified());
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('\n').toStdString();
}

TEST_F(ProcessCompareDlgTest, Ricketts5AddsThePanesAndReportsAnUnsupportedPlaneOnce) {
    AddThree([](CurvedObjectInfo& t) { DropLandmark(t, 55); });
    CProcessCompareDLg* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('\n').toStdString();
    EXPECT_EQ(Layers()[6].unsupported, (std::vector<QString>{QStringLiteral("Progress I")}));
    // This is the layout height with one row of panes. Adding the Ricketts row must double it.
    const int height = m_view->LayoutRect().height();

    dialog->Ricketts5Box()->click();
    EXPECT_TRUE(dialog->Ricketts5Box()->isChecked());
    EXPECT_EQ(m_view->PaneRowCount(), 2);
    EXPECT_EQ(m_view->LayoutRect().height(), 2 * height);
    EXPECT_EQ(Recorder().Messages(),
              QStringList{QStringLiteral(
                  " Superimposition plane 'Pm-Xi' in progress 'Progress I' was not supported!")});
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Layers()[static_cast<size_t>(i)].visible, i != 6) << i;
    // The hidden pane says so, and what the progress lacks; every pane, the hidden one and the
    // fifth of the Ricketts row among them, is labelled with its plane.
    EXPECT_EQ(LayerLeftOutNote(Layers()[6], [this](int i) { return Engine().GetPointNameByIndex(i); }),
              QStringLiteral("Superimposition plane 'Pm-Xi' is hidden: Progress I lacks '%1'.")
                  .arg(Engine().GetPointNameByIndex(55)));
    const QString picture = MakeTestFolder(QStringLiteral("compare-labels")) + QStringLiteral("/panes.png");
    ASSERT_EQ(m_view->SaveViewImage(m_view->LayoutRect(), picture, QStringLiteral("image/png")), 0);
    const QImage saved(picture);
    ASSERT_FALSE(saved.isNull());
    // The saved picture may differ in size from the layout, so pane coordinates are scaled by this
    // factor before the pixels are read.
    const double f = double(saved.width()) / m_view->LayoutRect().width();
    for (const superimpose_layer_def& layer : Layers()) {
        // The label's corner: the pane's top right, inside its margin.
        const QRect corner(int((layer.pane.right() - 70) * f), int((layer.pane.top() + 6) * f), int(64 * f),
                           int(20 * f));
        int ink = 0;
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x)
                ink += saved.valid(x, y) && saved.pixel(x, y) == qRgb(96, 96, 96);
        EXPECT_GT(ink, 5) << layer.region.name.toStdString();
    }
    // The Ricketts panes lie in the second screen, their tracings aligned and placed there.
    const superimpose_layer_def& naBa = Layers()[3];
    // The Ricketts layer at index 3 lies in the second row, at or below the first row's height.
    // Its tracings are aligned there on landmarks 7 and 8.
    EXPECT_GE(naBa.pane.top(), height);
    EXPECT_TRUE(naBa.pane.contains(naBa.bounds));
    EXPECT_LT(Spread(3, 7), 1e-6);
    EXPECT_LT(Spread(3, 8), 1e-6);

    Recorder().Clear();
    // Switching Ricketts-5 off leaves one row with only the first three layers visible. Nothing is
    // reported, because the hidden pane is no longer shown.
    dialog->Ricketts5Box()->click();
    EXPECT_EQ(m_view->PaneRowCount(), 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Layers()[static_cast<size_t>(i)].visible, i < 3) << i;
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(ProcessCompareDlgTest, ARegionNoProgressCanBeAlignedOnIsNotDrawnAndOneMessageListsEveryPlane) {
    // Digitized for methods that place neither ANS nor PNS: the upper jaw regions have no plane.
    const Spoil noPns = [](CurvedObjectInfo& t) { DropLandmark(t, 42); };
    AddProgress(QStringLiteral("T0"), Identity, noPns);
    AddProgress(QStringLiteral("T1"), Similarity(17, 1.3, 55, -20), noPns);
    CProcessCompareDLg* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('\n').toStdString();
    // Layers 1 and 5 hold the upper jaw regions. No progress aligns there, so their aligned lists
    // are empty and both progresses are listed as unsupported. Layer 0 still aligns both
    // progresses.
    for (size_t i : {size_t(1), size_t(5)}) {
        EXPECT_TRUE(Layers()[i].aligned.empty()) << i;
        EXPECT_EQ(Layers()[i].unsupported,
                  (std::vector<QString>{QStringLiteral("T0"), QStringLiteral("T1")}));
    }
    EXPECT_EQ(Layers()[0].aligned, (std::vector<int>{1, 2}));

    // The saved picture is the one without the upper jaw tracings at all: nothing of them lies
    // unaligned over the other panes.
    const QString folder = MakeTestFolder(QStringLiteral("compare-left-out"));
    const QRect layout = m_view->LayoutRect();
    ASSERT_EQ(
        m_view->SaveViewImage(layout, folder + QStringLiteral("/with.png"), QStringLiteral("image/png")), 0);
    std::list<CurvedObjectInfo*> upper;
    // The upper jaw layer's tracings are swapped out for the second save and swapped back
    // afterwards, so the layer keeps its own list. Identical pictures show those tracings were
    // never drawn.
    upper.swap(Layers()[1].pointSets);
    ASSERT_EQ(
        m_view->SaveViewImage(layout, folder + QStringLiteral("/without.png"), QStringLiteral("image/png")),
        0);
    upper.swap(Layers()[1].pointSets);
    const QImage with(folder + QStringLiteral("/with.png"));
    ASSERT_FALSE(with.isNull());
    EXPECT_TRUE(with == QImage(folder + QStringLiteral("/without.png")));
    // Its pane says why.
    const QString pns = Engine().GetPointNameByIndex(42);
    EXPECT_EQ(
        LayerLeftOutNote(Layers()[1], [this](int i) { return Engine().GetPointNameByIndex(i); }),
        QStringLiteral("Superimposition plane 'ANS-PNS' leaves out progresses: T0 lacks '%1'; T1 lacks '%1'.")
            .arg(pns));

    // Ricketts-5: one message for every plane left out, and one more when it is switched off.
    dialog->Ricketts5Box()->click();
    const QStringList messages = Recorder().Messages();
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("'ANS-PNS' in progress 'T0, T1'")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("'ANS-PNS(R3)' in progress 'T0, T1'")));
    Recorder().Clear();
    dialog->Ricketts5Box()->click();
    EXPECT_EQ(Recorder().Messages().size(), 1);
}

// Progress names outside the stage list still get distinct colours, given in row order as Black,
// Red and Green. Layer 2's line colour for each row's progress must equal the named colour in its
// cell.
TEST_F(ProcessCompareDlgTest, ProgressesWithNamesOfTheirOwnGetColoursOfTheirOwn) {
    AddProgress(QStringLiteral("T0"), Identity);
    AddProgress(QStringLiteral("Final"), Similarity(17, 1.3, 55, -20));
    AddProgress(QStringLiteral("T2"), Similarity(-8, 0.8, -30, 40));
    CProcessCompareDLg* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    const QStringList expected{QStringLiteral("Black"), QStringLiteral("Red"), QStringLiteral("Green")};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(dialog->GetCellColorName(row, CProcessCompareDLg::ColumnColor), expected[row]) << row;
        QColor colour;
        int width = 0;
        Tracing(2, dialog->RowKeys()[static_cast<size_t>(row)])->GetColorSetting(SlotLines, colour, width);
        EXPECT_EQ(colour, NamedColorValue(expected[row]).ToQColor()) << row;
    }
}

// Progresses that cannot be loaded get neither a row nor a tracing. A progress lacking ruler
// landmark 0 keeps its row but is unchecked and hidden. Each problem gives one message, in
// progress order.
TEST_F(ProcessCompareDlgTest, ProgressesThatCannotBeSuperimposed) {
    AddProgress(QStringLiteral("Initial"), Identity);
    // Measure mode 2 marks the progress as simple mode.
    AddProgress(QStringLiteral("Simple"), Identity, nullptr, 2);
    AddProgress(QStringLiteral("Missing"), Identity, nullptr, 1, false);
    AddProgress(QStringLiteral("No ruler"), Similarity(5, 1.1, 3, 4),
                [](CurvedObjectInfo& t) { DropLandmark(t, 0); });
    AddProgress(QStringLiteral("Final"), Similarity(-8, 0.8, -30, 40));
    CProcessCompareDLg* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    // The simple-mode progress and the one without a point file get no row and no tracing.
    EXPECT_EQ(dialog->RowKeys(), (std::vector<int>{1, 4, 5}));
    for (const superimpose_layer_def& layer : Layers())
        EXPECT_EQ(layer.pointSets.size(), 3u);
    // The one without a ruler point is hidden and unchecked in every layer, reported once.
    EXPECT_FALSE(dialog->ProgressList()->GetRowCheck(1));
    for (size_t layer = 0; layer < Layers().size(); ++layer)
        EXPECT_FALSE(Tracing(layer, 4)->visible);
    const QString ruler =
        QStringLiteral("Superimposition ruler initialize, ruler points '%1'/'%2' in progress'No ruler' "
                       "not be found!")
            .arg(Engine().GetPointNameByIndex(0), Engine().GetPointNameByIndex(1));
    EXPECT_EQ(
        Recorder().Messages(),
        (QStringList{QStringLiteral("Superimposition doesn't support simple mode, please use full mode!"),
                     QStringLiteral("Failed to load the data of 'Missing' in the left window!"), ruler}));
    // The hidden progress does not stop the others from aligning.
    EXPECT_LT(Spread(0, 6), 1e-6);
}

TEST_F(ProcessCompareDlgTest, WithoutASuperimpositionFolderNothingIsLoaded) {
    AddThree();
    // A file where the folder should be: the region files of no progress have a place.
    QString folder = m_patient.GetSuperimposeDir();
    // chop(1) drops the last character, so the file written below takes the folder's own path and
    // blocks its creation.
    folder.chop(1);
    WriteFileBytes(folder, "not a folder");
    CProcessCompareDLg* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->RowKeys().empty());
    for (const superimpose_layer_def& layer : Layers())
        EXPECT_TRUE(layer.pointSets.empty());
    const QStringList messages = Recorder().Messages();
    // Six messages are recorded. The folder's creation failure comes first and the empty-folder
    // message second. The blocking file is left as written.
    ASSERT_EQ(messages.size(), 6);
    EXPECT_EQ(messages[0],
              QStringLiteral("Folder '%1' was created failed！").arg(m_patient.GetSuperimposeDir()));
    EXPECT_EQ(messages[1], QStringLiteral("The superimposition folder can't be null!"));
    EXPECT_EQ(ReadFileBytes(folder), QByteArray("not a folder"));
}

// A single progress is its own base. It is still placed and scaled into each of the first three
// panes with non-empty bounds, and nothing is reported.
TEST_F(ProcessCompareDlgTest, OneProgressIsShownInItsPanesWithoutMessage) {
    AddProgress(QStringLiteral("Initial"), Similarity(30, 2.0, 500, 300));
    CProcessCompareDLg* dialog = OpenDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(Recorder().Messages().isEmpty()) << Recorder().Messages().join('\n').toStdString();
    EXPECT_EQ(dialog->BaseKey(), 1);
    EXPECT_EQ(dialog->BaseLayerCombo()->count(), 1);
    for (int i = 0; i < 3; ++i) {
        const superimpose_layer_def& layer = Layers()[static_cast<size_t>(i)];
        ASSERT_EQ(layer.pointSets.size(), 1u);
        EXPECT_TRUE(layer.pointSets.front()->selected);
        EXPECT_TRUE(layer.pane.contains(layer.bounds)) << layer.region.name.toStdString();
        EXPECT_FALSE(layer.bounds.isEmpty());
    }
}

} // namespace
