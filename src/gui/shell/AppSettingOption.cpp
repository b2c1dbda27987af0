// The option dialog: widgets built in code. The settings it edits live in theApp.m_config; the
// decisions and the preview drawing are in core/app/AppSettingOption.
#include "gui/shell/AppSettingOption.h"

#include "core/app/AppSettingOption.h"
#include "core/app/PlovitanApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// The size list runs 6, 8, …, 48: 22 entries. An odd stored size such as 11 matches none of them.
constexpr int kSmallestSize = 6;
constexpr int kLargestSize = 48;
constexpr int kSizeStep = 2;

// The preview area; it paints the current settings through the core drawing.
class CWatermarkPreview : public QWidget {
public:
    explicit CWatermarkPreview(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("WatermarkPreview"));
        setMinimumSize(320, 160);
        setAutoFillBackground(true);
    }

protected:
    // Paints from theApp.m_config, not from the widgets, so each handler writes the setting before
    // it calls update().
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        DrawWatermarkPreview(painter, rect(), theApp.m_config);
    }
};

// A 24×14 block of the colour, used as the icon of the colour button and of its Default entry.
QIcon Swatch(CColorRef color) {
    QPixmap pixmap(24, 14);
    pixmap.fill(color.ToQColor());
    return QIcon(pixmap);
}

// Disabled rather than read-only, so the field can be neither focused nor edited. The object name
// lets code find it with findChild.
QLineEdit* ReadOnlyField(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEnabled(false);
    return edit;
}

} // namespace

CAppSettingOption::CAppSettingOption(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Option Dialog"));

    auto* folderGroup = new QGroupBox(QStringLiteral("Patient Database Path"), this);
    m_editFolder = new QLineEdit(folderGroup);
    m_editFolder->setObjectName(QStringLiteral("PatientFolder"));
    m_editFolder->setMinimumWidth(420); // room for a whole database path
    m_btnBrowseFolder = new QPushButton(QStringLiteral("Browse"), folderGroup);
    m_btnBrowseFolder->setObjectName(QStringLiteral("BrowseFolder"));
    m_btnBrowseFolder->setAutoDefault(false);
    // These two show the database paths that follow from the chosen folder; only the folder field
    // is editable.
    m_editPatientDb = ReadOnlyField(QStringLiteral("PatientDbPath"), folderGroup);
    m_editMeasurementDb = ReadOnlyField(QStringLiteral("MeasurementDbPath"), folderGroup);

    auto* folderGrid = new QGridLayout(folderGroup);
    folderGrid->addWidget(new QLabel(QStringLiteral("Zevra path:"), folderGroup), 0, 0);
    folderGrid->addWidget(m_editFolder, 0, 1);
    folderGrid->addWidget(m_btnBrowseFolder, 0, 2);
    folderGrid->addWidget(new QLabel(QStringLiteral("Patient DB path:"), folderGroup), 1, 0);
    folderGrid->addWidget(m_editPatientDb, 1, 1, 1, 2);
    folderGrid->addWidget(new QLabel(QStringLiteral("Measurement DB path:"), folderGroup), 2, 0);
    folderGrid->addWidget(m_editMeasurementDb, 2, 1, 1, 2);

    auto* markGroup = new QGroupBox(this);
    m_checkWatermark = new QCheckBox(QStringLiteral("Watermark"), markGroup);
    m_checkWatermark->setObjectName(QStringLiteral("WatermarkCheck"));
    m_editWatermarkText = new QLineEdit(markGroup);
    m_editWatermarkText->setObjectName(QStringLiteral("WatermarkText"));
    m_comboFont = new QFontComboBox(markGroup);
    m_comboFont->setObjectName(QStringLiteral("WatermarkFont"));
    m_comboSize = new QComboBox(markGroup);
    m_comboSize->setObjectName(QStringLiteral("WatermarkSize"));
    m_btnColor = new QToolButton(markGroup);
    m_btnColor->setObjectName(QStringLiteral("WatermarkColor"));
    m_btnColor->setPopupMode(QToolButton::InstantPopup);
    // InstantPopup opens this menu on any click. Default returns to the colour the dialog opened
    // with, and Other Color opens a colour picker.
    auto* colorMenu = new QMenu(m_btnColor);
    QAction* defaultColor = colorMenu->addAction(QStringLiteral("Default"));
    defaultColor->setObjectName(QStringLiteral("DefaultColor"));
    colorMenu->addSeparator();
    QAction* otherColor = colorMenu->addAction(QStringLiteral("Other Color"));
    otherColor->setObjectName(QStringLiteral("OtherColor"));
    m_btnColor->setMenu(colorMenu);
    m_editWatermarkImage = new QLineEdit(markGroup);
    m_editWatermarkImage->setObjectName(QStringLiteral("WatermarkImage"));
    m_btnBrowseImage = new QPushButton(QStringLiteral("Image path"), markGroup);
    m_btnBrowseImage->setObjectName(QStringLiteral("BrowseImage"));
    m_btnBrowseImage->setAutoDefault(false);
    m_preview = new CWatermarkPreview(markGroup);

    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_comboFont, 1);
    fontRow->addWidget(m_comboSize);
    fontRow->addWidget(m_btnColor);
    auto* markGrid = new QGridLayout(markGroup);
    markGrid->addWidget(m_checkWatermark, 0, 0, 1, 3);
    markGrid->addWidget(new QLabel(QStringLiteral("Watermark text:"), markGroup), 1, 0);
    markGrid->addWidget(m_editWatermarkText, 1, 1, 1, 2);
    markGrid->addWidget(new QLabel(QStringLiteral("Font:"), markGroup), 2, 0);
    markGrid->addLayout(fontRow, 2, 1, 1, 2);
    markGrid->addWidget(new QLabel(QStringLiteral("Watermark image:"), markGroup), 3, 0);
    markGrid->addWidget(m_editWatermarkImage, 3, 1);
    markGrid->addWidget(m_btnBrowseImage, 3, 2);
    markGrid->addWidget(m_preview, 4, 0, 1, 3);

    // OK only: any other way out cancels.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderGroup);
    layout->addWidget(markGroup, 1);
    layout->addWidget(buttons);

    // Fills the size list before choosing its entry and takes the snapshot of the settings as they
    // were when the dialog opened.
    OnInitDialog();

    // Connected after the controls are filled, and to user actions only, so that opening the dialog
    // changes no setting (a face the font list lacks stays as it is stored).
    connect(m_btnBrowseFolder, &QPushButton::clicked, this, &CAppSettingOption::OnBrowsePatientFolder);
    connect(m_checkWatermark, &QCheckBox::clicked, this, &CAppSettingOption::OnWatermarkCheck);
    connect(m_comboFont, &QComboBox::activated, this, &CAppSettingOption::OnSelchangeFont);
    connect(m_comboSize, &QComboBox::activated, this, &CAppSettingOption::OnSelchangeSize);
    connect(defaultColor, &QAction::triggered, this, &CAppSettingOption::OnDefaultColor);
    connect(otherColor, &QAction::triggered, this, &CAppSettingOption::OnOtherColor);
    // Connected after the text was set, so only later edits write the stored text, one write per
    // change.
    connect(m_editWatermarkText, &QLineEdit::textChanged, this, &CAppSettingOption::OnChangeWatermarkText);
    connect(m_btnBrowseImage, &QPushButton::clicked, this, &CAppSettingOption::OnBrowseWatermarkImage);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAppSettingOption::OnBnClickedOk);
}

// The snapshot m_opened is taken before any handler writes into theApp.m_config; OK passes it to
// ApplyOptionSettings. The folder field shows the current user data folder, and the two database
// fields come from CurrentDataFolderTexts. Always returns true.
bool CAppSettingOption::OnInitDialog() {
    const CAppConfig& config = theApp.m_config;
    m_opened = config;
    m_editFolder->setText(theApp.GetUserDataFolder());
    const CDataFolderTexts texts = CurrentDataFolderTexts();
    m_editPatientDb->setText(texts.patientDb);
    m_editMeasurementDb->setText(texts.measurementDb);

    m_checkWatermark->setChecked(config.AddPicWaterMark);
    EnableWatermarkControls(config.AddPicWaterMark);
    m_editWatermarkText->setText(config.WaterMarkString);
    m_comboFont->setCurrentFont(QFont(config.fontPicWaterMark));

    for (int size = kSmallestSize; size <= kLargestSize; size += kSizeStep)
        m_comboSize->addItem(QString::number(size));
    // A size that is not in the list leaves the list without a selection.
    m_comboSize->setCurrentIndex(m_comboSize->findText(QString::number(config.WaterMarkSize)));

    // The colour at opening is kept for the menu's Default entry, whose icon shows it.
    m_defaultColor = config.colorWaterMark;
    m_btnColor->menu()->actions().constFirst()->setIcon(Swatch(m_defaultColor));
    SetButtonColor(config.colorWaterMark);
    m_editWatermarkImage->setText(config.WaterMarkImage);
    return true;
}

// When set, the picker hook replaces the folder dialog; an empty result means cancel and changes
// nothing. Only the shown texts change here. The folder itself reaches ApplyOptionSettings through
// the field on OK.
void CAppSettingOption::OnBrowsePatientFolder() {
    const QString title = theApp.LangText(QString::fromUtf8("选择病人信息保存路径"),
                                          QStringLiteral("Select save patient information path"));
    const QString start = theApp.GetUserDataFolder();
    const QString folder =
        m_folderPicker ? m_folderPicker(title, start) : QFileDialog::getExistingDirectory(this, title, start);
    if (folder.isEmpty())
        return;
    m_editFolder->setText(folder);
    const CDataFolderTexts texts = ChosenDataFolderTexts(folder);
    m_editPatientDb->setText(texts.patientDb);
    m_editMeasurementDb->setText(texts.measurementDb);
}

// Flips the stored flag instead of reading the box, then sets the box to match. clicked fires once
// per user click, so both stay in step. For example, stored false becomes true after one click,
// and the controls are enabled.
void CAppSettingOption::OnWatermarkCheck() {
    bool& on = theApp.m_config.AddPicWaterMark;
    on = !on;
    m_checkWatermark->setChecked(on);
    EnableWatermarkControls(on);
    m_preview->update();
}

// With no font selected, the stored face stays as it is.
void CAppSettingOption::OnSelchangeFont() {
    if (m_comboFont->currentIndex() < 0)
        return;
    theApp.m_config.fontPicWaterMark = m_comboFont->currentFont().family();
    m_preview->update();
}

// The entry text is a plain number, so "12" stores 12.
void CAppSettingOption::OnSelchangeSize() {
    if (m_comboSize->currentIndex() < 0)
        return;
    theApp.m_config.WaterMarkSize = m_comboSize->currentText().toInt();
    m_preview->update();
}

// Copies the colour the button shows into the settings and repaints the preview.
void CAppSettingOption::OnColorChanged() {
    theApp.m_config.colorWaterMark = m_buttonColor;
    m_preview->update();
}

void CAppSettingOption::OnChangeWatermarkText() {
    theApp.m_config.WaterMarkString = m_editWatermarkText->text();
    m_preview->update();
}

// The filter offers only .jpg files. On cancel nothing changes; otherwise the path goes to both
// the field and the settings.
void CAppSettingOption::OnBrowseWatermarkImage() {
    const QString filter = theApp.LangStr(QString::fromUtf8("水印图片文件 (*.jpg)"),
                                          QStringLiteral("Watermark image file (*.jpg)"));
    const QString start = theApp.GetUserDataFolder();
    const QString path = m_imagePicker ? m_imagePicker(start, filter)
                                       : QFileDialog::getOpenFileName(this, QString(), start, filter);
    if (path.isEmpty())
        return;
    m_editWatermarkImage->setText(path);
    theApp.m_config.WaterMarkImage = path;
    m_preview->update();
}

// ApplyOptionSettings gets the three field texts, the opening snapshot and the leave-folder
// callback. The dialog closes only when it returns true and stays open otherwise.
void CAppSettingOption::OnBnClickedOk() {
    COptionContext context;
    context.opened = &m_opened;
    context.leaveFolder = m_leaveDataFolder;
    if (ApplyOptionSettings(m_editFolder->text(), m_editWatermarkText->text(), m_editWatermarkImage->text(),
                            context))
        accept();
}

// The check box itself stays enabled so that the watermark can be switched on again; the preview
// is not affected.
void CAppSettingOption::EnableWatermarkControls(bool enable) {
    const std::initializer_list<QWidget*> controls = {
        m_editWatermarkImage, m_btnBrowseImage, m_editWatermarkText, m_comboFont, m_comboSize, m_btnColor};
    for (QWidget* control : controls)
        control->setEnabled(enable);
}

// Records the colour and repaints the button icon only; OnColorChanged writes it to the settings.
void CAppSettingOption::SetButtonColor(CColorRef color) {
    m_buttonColor = color;
    m_btnColor->setIcon(Swatch(color));
}

void CAppSettingOption::OnDefaultColor() {
    SetButtonColor(m_defaultColor);
    OnColorChanged();
}

// The picker starts from the button's colour; an invalid colour means cancel.
void CAppSettingOption::OnOtherColor() {
    const QColor initial = m_buttonColor.ToQColor();
    const QColor picked = m_colorPicker ? m_colorPicker(initial) : QColorDialog::getColor(initial, this);
    if (!picked.isValid())
        return;
    SetButtonColor(CColorRef::FromQColor(picked));
    OnColorChanged();
}

// The callback is set after construction; only OnBnClickedOk reads it, and that runs later.
void RunOptionDialog(QWidget* parent, std::function<bool()> leaveDataFolder) {
    // Filling the font list takes a moment; the dialog itself runs with the ordinary cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CAppSettingOption dlg(parent);
    QApplication::restoreOverrideCursor();
    dlg.m_leaveDataFolder = std::move(leaveDataFolder);
    dlg.exec();
}
