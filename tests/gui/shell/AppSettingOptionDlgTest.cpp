/*
 * Tests for the application settings dialog, which shows the patient folder with its two database
 * paths and edits the picture watermark. The OptionDialog fixture builds a fresh data folder with
 * both databases, resets the global theApp.m_config and puts the old settings back afterwards.
 * CDialogControls finds the dialog's widgets by object name so each test can drive them. The
 * dialog's file, folder and colour pickers are replaced by lambdas that record what they are
 * offered and return a scripted answer. The tests show that watermark controls change
 * theApp.m_config at once, while the folder change and the database row are written only by an
 * accepted OK.
 */
#include "gui/shell/AppSettingOption.h"

#include "core/app/PlovitanApp.h"
#include "core/database/DatabaseTestSupport.h"
#include "core/database/PatientDB.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The column order matches the fields of kDefaultRow and of every expected row below, so a row
// compares as one sqlite text line.
const QString kRowQuery =
    "SELECT AddPicWaterMark, WaterMarkString, fontPicWaterMark, colorWaterMark_R, "
    "colorWaterMark_G, colorWaterMark_B, WaterMarkSize, WaterMarkImage FROM AppConfigure;";
// Traced against kRowQuery: watermark on, the default text, Arial, colour 0/0/255, size 32 and an
// empty image path as the final column.
const QString kDefaultRow = "1|Zevra|Arial|0|0|255|32|";

// Trimming drops the newline the sqlite command-line output ends with, so the result can be
// compared to a bare row string.
QString StoredRow(const QString& dbPath) {
    return SqliteCli(dbPath, kRowQuery).trimmed();
}

struct CDialogControls {
    // Each lookup yields null if no child has that object name. Tests call Complete() before using
    // the pointers.
    explicit CDialogControls(CAppSettingOption& dlg)
        : folder(dlg.findChild<QLineEdit*>("PatientFolder")),
          browse(dlg.findChild<QPushButton*>("BrowseFolder")),
          patientDb(dlg.findChild<QLineEdit*>("PatientDbPath")),
          measurementDb(dlg.findChild<QLineEdit*>("MeasurementDbPath")),
          check(dlg.findChild<QCheckBox*>("WatermarkCheck")),
          text(dlg.findChild<QLineEdit*>("WatermarkText")),
          font(dlg.findChild<QFontComboBox*>("WatermarkFont")),
          size(dlg.findChild<QComboBox*>("WatermarkSize")),
          color(dlg.findChild<QToolButton*>("WatermarkColor")),
          image(dlg.findChild<QLineEdit*>("WatermarkImage")),
          browseImage(dlg.findChild<QPushButton*>("BrowseImage")),
          preview(dlg.findChild<QWidget*>("WatermarkPreview")),
          defaultColor(dlg.findChild<QAction*>("DefaultColor")),
          otherColor(dlg.findChild<QAction*>("OtherColor")),
          ok(dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)) {}

    bool Complete() const {
        return folder && browse && patientDb && measurementDb && check && text && font && size && color &&
               image && browseImage && preview && defaultColor && otherColor && ok;
    }
    // The six controls that follow the check box.
    QList<QWidget*> WatermarkControls() const { return {image, browseImage, text, font, size, color}; }
    // No index check here: if the entry is not in the list, findText gives -1, which clears the
    // selection.
    void ChooseSize(const QString& entry) const {
        const int index = size->findText(entry);
        size->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is emitted by hand to reach the dialog's handler.
        emit size->activated(index);
    }
    void ChooseFont(const QString& family) const {
        const int index = font->findText(family);
        // Unlike a size entry, a missing font family fails the test, since the font tests depend
        // on it being installed.
        ASSERT_GE(index, 0) << family.toStdString();
        font->setCurrentIndex(index);
        emit font->activated(index);
    }
    // TRUE when the preview shows a single colour: nothing drawn on its background.
    bool PreviewIsBlank() const {
        // grab() renders the widget into an image. Every pixel is compared with the top-left one,
        // so a single differing pixel means something is drawn.
        const QImage shot = preview->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != shot.pixel(0, 0))
                    return false;
        return true;
    }

    QLineEdit* folder;
    QPushButton* browse;
    QLineEdit* patientDb;
    QLineEdit* measurementDb;
    QCheckBox* check;
    QLineEdit* text;
    QFontComboBox* font;
    QComboBox* size;
    QToolButton* color;
    QLineEdit* image;
    QPushButton* browseImage;
    QWidget* preview;
    QAction* defaultColor;
    QAction* otherColor;
    QPushButton* ok;
};

// The data folder "data" with both databases (the default settings row) and a watermark in memory.
class OptionDialog : public ::testing::Test {
protected:
    // Each test gets its own folder, named after the test, so database files never carry over
    // between tests.
    void SetUp() override {
        saved = theApp.m_config;
        root = MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        data = root + "/data";
        QDir().mkpath(data + "/measurement");
        // Starts from default settings rather than whatever an earlier test left in the global
        // config.
        theApp.m_config = CAppConfig();
        theApp.m_config.PatientsDir = data + "/";
        CPatientDB db;
        ASSERT_TRUE(SetupPatientDataBase(db));
        // A return of 0 means the measurement database opened at the path derived from
        // PatientsDir, data/measurement/measurements.db as the tests expect.
        ASSERT_EQ(db.OpenMeasureDB(theApp.GetMeasurementDbPath()), 0);
        db.CloseMeasureDB();
        // Set only in memory after the databases were made: the stored row keeps Arial
        // (kDefaultRow), while a database written later from memory holds DejaVu Sans.
        theApp.m_config.fontPicWaterMark = "DejaVu Sans";
        Recorder().Clear();
    }
    // The tests change the global config directly, so it must be restored for the tests that
    // follow.
    void TearDown() override { theApp.m_config = saved; }

    CAppConfig saved;
    QString root;
    QString data;
};

} // namespace

TEST_F(OptionDialog, OpensOnTheCurrentSettingsWithoutChangingThem) {
    struct Case {
        bool on;
        int size;
        int index; // of the selected size entry, -1 for none
        QString font;
        QString shownFont;
    };
    // An installed face is shown by its name. A face that no machine has is shown as some installed
    // face of the list (which one is the font configuration's choice), and the setting keeps the
    // stored face.
    const QString missing = QStringLiteral("Zevra Missing Face");
    ASSERT_FALSE(QFontDatabase::hasFamily(missing));
    // Size 32 is entry 13 and 48 is entry 21 of the 22 entries, 6 is entry 0. Sizes 7 and 0 match
    // no entry, so nothing is selected.
    const Case cases[] = {{true, 32, 13, "DejaVu Sans", "DejaVu Sans"},
                          {false, 7, -1, "DejaVu Serif", "DejaVu Serif"},
                          {true, 6, 0, missing, QString()},
                          {true, 48, 21, "DejaVu Sans", "DejaVu Sans"},
                          {false, 0, -1, "DejaVu Sans", "DejaVu Sans"}};
    // Image and colour are the same in every case; only the on flag, size and font vary.
    theApp.m_config.WaterMarkImage = "/pictures/mark.jpg";
    theApp.m_config.colorWaterMark = CColorRef::FromRgb(1, 2, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        theApp.m_config.AddPicWaterMark = c.on;
        theApp.m_config.WaterMarkSize = c.size;
        theApp.m_config.fontPicWaterMark = c.font;
        CAppSettingOption dlg;
        CDialogControls ui(dlg);
        ASSERT_TRUE(ui.Complete());
        EXPECT_EQ(ui.folder->text(), data + "/");
        EXPECT_EQ(ui.patientDb->text(), data + "/patients.db");
        EXPECT_EQ(ui.measurementDb->text(), data + "/measurement/measurements.db");
        // The database fields are read-only displays; they change only through the folder.
        EXPECT_FALSE(ui.patientDb->isEnabled());
        EXPECT_FALSE(ui.measurementDb->isEnabled());
        EXPECT_EQ(ui.check->isChecked(), c.on);
        for (QWidget* control : ui.WatermarkControls())
            EXPECT_EQ(control->isEnabled(), c.on) << control->objectName().toStdString();
        EXPECT_EQ(ui.text->text(), "Zevra");
        if (c.shownFont.isEmpty())
            EXPECT_TRUE(QFontDatabase::families().contains(ui.font->currentText()))
                << ui.font->currentText().toStdString();
        else
            EXPECT_EQ(ui.font->currentText(), c.shownFont);
        ASSERT_EQ(ui.size->count(), 22);
        EXPECT_EQ(ui.size->itemText(0), "6");
        EXPECT_EQ(ui.size->itemText(1), "8");
        EXPECT_EQ(ui.size->itemText(21), "48");
        EXPECT_EQ(ui.size->currentIndex(), c.index);
        EXPECT_EQ(dlg.GetButtonColor(), CColorRef::FromRgb(1, 2, 3));
        EXPECT_EQ(ui.image->text(), "/pictures/mark.jpg");

        // Opening must not rewrite the settings: an unlisted size such as 7 and a missing font
        // stay as stored.
        EXPECT_EQ(theApp.m_config.AddPicWaterMark, c.on);
        EXPECT_EQ(theApp.m_config.WaterMarkSize, c.size);
        EXPECT_EQ(theApp.m_config.WaterMarkString, "Zevra");
        EXPECT_EQ(theApp.m_config.fontPicWaterMark, c.font);
        EXPECT_EQ(theApp.m_config.colorWaterMark, CColorRef::FromRgb(1, 2, 3));
    }

    // A folder without its databases names the missing files.
    const QString bare = MakeTestFolder("bare");
    theApp.m_config.PatientsDir = bare + "/";
    CAppSettingOption dlg;
    CDialogControls ui(dlg);
    // When a database file is absent, the path is shown with a prefix in the field itself, and no
    // message box is raised.
    EXPECT_EQ(ui.patientDb->text(), "Invalid database file: " + bare + "/patients.db");
    EXPECT_EQ(ui.measurementDb->text(), "Invalid database file: " + bare + "/measurement/measurements.db");
    EXPECT_TRUE(Recorder().Messages().isEmpty());
}

TEST_F(OptionDialog, WatermarkControlsEditTheSettingsAtOnce) {
    theApp.m_config.WaterMarkSize = 7;
    const QString picture = root + "/mark.jpg";
    CAppSettingOption dlg;
    CDialogControls ui(dlg);
    QString pickerStart, pickerFilter;
    // Stands in for the file dialog and records the start folder and filter it is given.
    dlg.m_imagePicker = [&](const QString& start, const QString& filter) {
        pickerStart = start;
        pickerFilter = filter;
        return picture;
    };
    QColor offered;
    dlg.m_colorPicker = [&](const QColor& initial) {
        offered = initial;
        return QColor(0, 128, 0);
    };

    ui.ChooseSize("10");
    EXPECT_EQ(theApp.m_config.WaterMarkSize, 10);
    ui.ChooseFont("DejaVu Serif");
    EXPECT_EQ(theApp.m_config.fontPicWaterMark, "DejaVu Serif");
    ui.text->setText("Clinic");
    EXPECT_EQ(theApp.m_config.WaterMarkString, "Clinic");

    ui.otherColor->trigger();
    // The picker is offered the current colour, the blue of the default row's 0|0|255.
    EXPECT_EQ(offered, QColor(0, 0, 255));
    EXPECT_EQ(theApp.m_config.colorWaterMark, CColorRef::FromRgb(0, 128, 0));
    EXPECT_EQ(dlg.GetButtonColor(), CColorRef::FromRgb(0, 128, 0));
    // An invalid QColor means the picker was cancelled; the colour set before must remain.
    dlg.m_colorPicker = [](const QColor&) { return QColor(); }; // cancelled
    ui.otherColor->trigger();
    EXPECT_EQ(theApp.m_config.colorWaterMark, CColorRef::FromRgb(0, 128, 0));
    // Goes back to the colour the dialog opened with, not the colour last picked.
    ui.defaultColor->trigger(); // the colour the dialog began with
    EXPECT_EQ(theApp.m_config.colorWaterMark, CColorRef(0xFF0000));

    ui.browseImage->click();
    EXPECT_EQ(pickerStart, data + "/");
    EXPECT_EQ(pickerFilter, "Watermark image file (*.jpg)");
    EXPECT_EQ(ui.image->text(), picture);
    EXPECT_EQ(theApp.m_config.WaterMarkImage, picture);
    // An empty path means the file dialog was cancelled; the image setting is kept.
    dlg.m_imagePicker = [](const QString&, const QString&) { return QString(); };
    ui.browseImage->click();
    EXPECT_EQ(theApp.m_config.WaterMarkImage, picture);

    // Every edit above changed only memory; the settings row is still the one the fixture created.
    EXPECT_EQ(StoredRow(data + "/patients.db"), kDefaultRow) << "only OK writes the database";
}

TEST_F(OptionDialog, UncheckingDisablesTheControlsAndBlanksThePreview) {
    CAppSettingOption dlg;
    CDialogControls ui(dlg);
    // The dialog is shown so the preview has a real size and content when grabbed.
    dlg.show();
    ASSERT_TRUE(theApp.m_config.AddPicWaterMark);
    EXPECT_FALSE(ui.PreviewIsBlank());

    // A click toggles the check box and updates AddPicWaterMark in the same step.
    ui.check->click();
    EXPECT_FALSE(theApp.m_config.AddPicWaterMark);
    EXPECT_FALSE(ui.check->isChecked());
    for (QWidget* control : ui.WatermarkControls())
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(ui.PreviewIsBlank());

    ui.check->click();
    EXPECT_TRUE(theApp.m_config.AddPicWaterMark);
    for (QWidget* control : ui.WatermarkControls())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_FALSE(ui.PreviewIsBlank());
}

TEST_F(OptionDialog, NewEmptyFolderGetsANewWorkingDatabase) {
    const QString empty = MakeTestFolder("empty");
    CAppSettingOption dlg;
    CDialogControls ui(dlg);
    QString title, start;
    // Empty first, so the first browse behaves like a cancel and must leave the folder and paths
    // alone.
    QString answer; // first the user cancels
    dlg.m_folderPicker = [&](const QString& t, const QString& s) {
        title = t;
        start = s;
        return answer;
    };
    ui.browse->click();
    EXPECT_EQ(title, "Select save patient information path");
    EXPECT_EQ(start, data + "/");
    EXPECT_EQ(ui.folder->text(), data + "/");
    EXPECT_EQ(ui.patientDb->text(), data + "/patients.db");

    answer = empty;
    ui.browse->click();
    // The field shows the folder exactly as picked, without a trailing slash. The stored
    // PatientsDir gets one on OK.
    EXPECT_EQ(ui.folder->text(), empty);
    EXPECT_EQ(ui.patientDb->text(), "A new patient database will be made: " + empty + "/patients.db");
    EXPECT_EQ(ui.measurementDb->text(),
              "A new measurement database will be made: " + empty + "/measurement/measurements.db");
    EXPECT_EQ(theApp.m_config.PatientsDir, data + "/") << "the folder changes only on OK";

    ui.text->setText("Elsewhere");
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    ui.ok->click();
    EXPECT_EQ(accepted.count(), 1);
    // OK adds the trailing slash to PatientsDir and keeps the in-memory text edit.
    EXPECT_EQ(theApp.m_config.PatientsDir, empty + "/");
    EXPECT_EQ(theApp.m_config.WaterMarkString, "Elsewhere");
    EXPECT_EQ(Recorder().Messages(), QStringList());
    // A database as the first start makes one, holding the settings in use.
    EXPECT_EQ(StoredRow(empty + "/patients.db"), "1|Elsewhere|DejaVu Sans|0|0|255|32|");
    // The new database is created with settings-row version 5 and the measurement subfolder.
    EXPECT_EQ(SqliteCli(empty + "/patients.db", "SELECT DBVersion FROM AppConfigure;"), "5");
    EXPECT_TRUE(QFileInfo(empty + "/measurement").isDir());
    // The old folder's database is not touched by switching away from it.
    EXPECT_EQ(StoredRow(data + "/patients.db"), kDefaultRow);
    // Searching it works and finds nobody.
    CPatientDB db;
    ASSERT_EQ(db.OpenPatientDB(theApp.GetPatientDbPath()), 0);
    std::vector<CPatient> found;
    // Wildcards in all four fields match everyone. A return of 0 with no results shows the new
    // database is usable and empty.
    EXPECT_EQ(db.SearchPatients("*", "*", "*", "*", &found), 0);
    EXPECT_TRUE(found.empty());
    db.ClosePatientDB();
    EXPECT_EQ(Recorder().Messages(), QStringList());

    CAppSettingOption again;
    // Reopened, the field shows the plain path, so the database now exists where it was announced.
    EXPECT_EQ(CDialogControls(again).patientDb->text(), empty + "/patients.db");
}

TEST_F(OptionDialog, FolderWithADamagedDatabaseIsRefused) {
    const QString broken = MakeTestFolder("broken");
    // 4096 bytes of 'x' are not an SQLite file, so the folder holds a patients.db that cannot be
    // opened.
    WriteFileBytes(broken + "/patients.db", QByteArray(4096, 'x'));
    CAppSettingOption dlg;
    CDialogControls ui(dlg);
    dlg.show();
    dlg.m_folderPicker = [&](const QString&, const QString&) { return broken; };
    ui.browse->click();
    // The damaged file exists, so before OK it is shown like a valid path, without a prefix.
    EXPECT_EQ(ui.patientDb->text(), broken + "/patients.db");
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    ui.ok->click();
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_FALSE(Recorder().Messages().isEmpty());
    EXPECT_EQ(Recorder().Messages().last(), "Patient database file is invalid: " + broken + "/patients.db");
    EXPECT_EQ(theApp.m_config.PatientsDir, data + "/");
    // Refusing the folder leaves the damaged file byte for byte as it was, not replaced by a new
    // database.
    EXPECT_EQ(ReadFileBytes(broken + "/patients.db"), QByteArray(4096, 'x'));
}

TEST_F(OptionDialog, OkStoresTheWatermarkInTheSettingsRow) {
    CAppSettingOption dlg;
    CDialogControls ui(dlg);
    dlg.m_colorPicker = [](const QColor&) { return QColor(10, 20, 30); };
    dlg.m_imagePicker = [](const QString&, const QString&) { return QString("/pictures/mark.jpg"); };
    ui.ChooseSize("10");
    ui.ChooseFont("DejaVu Serif");
    ui.text->setText("Clinic");
    ui.otherColor->trigger();
    ui.browseImage->click();
    // This click turns the watermark off, so the stored row begins with 0 while keeping the other
    // edited values.
    ui.check->click();
    QSignalSpy accepted(&dlg, &QDialog::accepted);
    ui.ok->click();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(Recorder().Messages(), QStringList());
    EXPECT_EQ(StoredRow(data + "/patients.db"), "0|Clinic|DejaVu Serif|10|20|30|10|/pictures/mark.jpg");
}

TEST_F(OptionDialog, RefusedOkKeepsTheDialogOpenAndStoresNothing) {
    QDir().mkpath(data + "/inner");
    WriteFileBytes(root + "/plain.txt", "not a folder");
    // Shared by two cases: a folder inside the current one, and the parent folder that contains
    // it.
    const QString nesting =
        "The folder '%1' can't be used as the Zevra path: it must be writable and must not "
        "lie inside the current one or contain it!";
    struct Case {
        QString typed;
        QString message;
    };
    const Case cases[] = {
        {"", "Patient path can't be null!"},
        {data + "/inner", nesting.arg(data + "/inner")},
        {root, nesting.arg(root)},
        {root + "/plain.txt/sub",
         QString("The folder '%1' doesn't exist, so it can't be used as the Zevra path!")
             .arg(root + "/plain.txt/sub")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Recorder().Clear();
        CAppSettingOption dlg;
        CDialogControls ui(dlg);
        dlg.show();
        // A watermark change is made first, to show that a refused OK stores none of it either.
        ui.text->setText("Changed");
        ui.folder->setText(c.typed);
        QSignalSpy accepted(&dlg, &QDialog::accepted);
        ui.ok->click();
        EXPECT_EQ(Recorder().Messages(), QStringList{c.message});
        EXPECT_EQ(accepted.count(), 0);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(theApp.m_config.PatientsDir, data + "/");
        EXPECT_EQ(StoredRow(data + "/patients.db"), kDefaultRow);
    }
}

TEST_F(OptionDialog, ClosingWithoutOkKeepsAColourChangeInMemoryOnly) {
    {
        CAppSettingOption dlg;
        CDialogControls ui(dlg);
        dlg.m_colorPicker = [](const QColor&) { return QColor(0, 128, 0); };
        dlg.show();
        ui.otherColor->trigger();
        QSignalSpy rejected(&dlg, &QDialog::rejected);
        // Closing the dialog rejects it rather than accepting it, so OK's database write never
        // runs.
        dlg.close();
        EXPECT_EQ(rejected.count(), 1);
    }
    // The colour handler already changed the global config, so the change outlives the dialog even
    // though it was rejected.
    EXPECT_EQ(theApp.m_config.colorWaterMark, CColorRef::FromRgb(0, 128, 0));
    EXPECT_EQ(StoredRow(data + "/patients.db"), kDefaultRow);
}

TEST_F(OptionDialog, RunsModallyAndRestoresTheCursor) {
    bool seen = false;
    // A zero timer fires inside the modal event loop that RunOptionDialog starts. It records which
    // widget is modal and closes it so the call returns.
    QTimer::singleShot(0, [&seen] {
        QWidget* modal = QApplication::activeModalWidget();
        seen = qobject_cast<CAppSettingOption*>(modal) != nullptr;
        if (modal)
            modal->close();
    });
    RunOptionDialog(nullptr);
    EXPECT_TRUE(seen);
    // Any override cursor set while the dialog ran must be cleared once it closes.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
