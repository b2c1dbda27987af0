// The Edit Setting dialog: every control acts on the view as soon as it changes.
#include "gui/view/DrawSettingOptionDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/engine/CephEngine.h"
#include "core/platform/Format.h"
#include "core/platform/Messages.h"
#include "core/tracing/CurvedObjectInfo.h"
#include "core/view/EditSetting.h"
#include "gui/shell/IMainWindow.h"
#include "gui/view/PlovitanView.h"
#include "gui/widgets/ColorPickerCB.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Pairs a bit of the view's shown-groups mask with the caption of its check box.
struct group_box {
    int bit;
    CLangText text;
};
constexpr group_box kGroupBoxes[] = {
    {GroupUpperJaw, {"上颌", "Upper jaw"}},       {GroupLowerJaw, {"下颌", "Lower jaw"}},
    {GroupSoftTissue, {"软组织", "Soft tissue"}}, {GroupSkull, {"颅骨", "Skull"}},
    {GroupLines, {"线/曲线", "Lines/Curves"}},
};
// The row of each fill text is the fill mode stored in the view, 0 to 2.
constexpr CLangText kFillTexts[] = {{"无", "None"}, {"渐变填充", "Gradient Fill"}, {"全填充", "Full Fill"}};

QString Text(const CLangText& text) {
    return theApp.LangStr(text);
}

// Exclusivity is lifted so the checked button can be unchecked too, leaving the whole group
// unchecked.
void UncheckAll(QButtonGroup* group) {
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

} // namespace

// The view is the Qt parent, so it owns the dialog.
CDrawSettingOptionDlg::CDrawSettingOptionDlg(CPlovitanView* view) : QDialog(view), m_pView(view) {
    setWindowTitle(theApp.LangText(QStringLiteral(" 编辑设置"), QStringLiteral(" Edit Setting")));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    // The group boxes go into the top row in call order: colour, width, fill.
    auto makeGroup = [&](const CLangText& title, const CLangText& label, QComboBox* combo) {
        auto* box = new QGroupBox(Text(title), this);
        auto* form = new QFormLayout(box);
        form->addRow(Text(label), combo);
        top->addWidget(box);
    };
    m_colorCombo = new CColorPickerCB(this);
    m_widthCombo = new QComboBox(this);
    m_fillCombo = new QComboBox(this);
    makeGroup({"颜色", "Color"}, {"线/牙颜色:", "Line/Tooth color:"}, m_colorCombo);
    makeGroup({"宽度", "Width"}, {"线宽:", "Line width:"}, m_widthCombo);
    makeGroup({"牙齿", "Tooth"}, {"填充:", "Fill:"}, m_fillCombo);
    layout->addLayout(top);

    auto* align = new QGroupBox(Text({"图像对齐", "Image Alignment"}), this);
    auto* grid = new QGridLayout(align);
    m_fhPlane = new QRadioButton(Text({"FH平面", "FH Plane"}), align);
    m_snPlane = new QRadioButton(Text({"SN平面", "SN Plane"}), align);
    m_rulerPoint = new QRadioButton(
        Text({"标尺点（导入点后推荐）", "Ruler Point (Recommended after importing points)"}), align);
    m_noAlignment =
        new QRadioButton(Text({"取消平移和旋转点", "Cancel translation and rotation point"}), align);
    // The group makes the four alignment buttons exclusive. UncheckAll later reaches it through
    // m_noAlignment->group().
    auto* radios = new QButtonGroup(this);
    for (QRadioButton* b : {m_fhPlane, m_snPlane, m_rulerPoint, m_noAlignment})
        radios->addButton(b);
    m_translationEdit = new QLineEdit(align);
    m_rotationEdit = new QLineEdit(align);
    // The edits only show the names of the handle points that the chosen alignment uses.
    m_translationEdit->setReadOnly(true);
    m_rotationEdit->setReadOnly(true);
    m_horizontal = new QCheckBox(Text({"FH平面水平对齐", "FH plane horizontal alignment"}), align);
    m_zoomRotating = new QCheckBox(Text({"旋转时缩放", "Zoom scale while rotating"}), align);
    grid->addWidget(m_fhPlane, 0, 0);
    grid->addWidget(m_snPlane, 0, 1);
    grid->addWidget(m_rulerPoint, 1, 0, 1, 2);
    grid->addWidget(m_noAlignment, 2, 0, 1, 2);
    grid->addWidget(new QLabel(Text({"平移点:", "Translation Point:"}), align), 3, 0);
    grid->addWidget(m_translationEdit, 3, 1);
    grid->addWidget(new QLabel(Text({"旋转点:", "Rotation Point:"}), align), 4, 0);
    grid->addWidget(m_rotationEdit, 4, 1);
    grid->addWidget(m_horizontal, 5, 0, 1, 2);
    grid->addWidget(m_zoomRotating, 6, 0, 1, 2);
    layout->addWidget(align);

    auto* display = new QGroupBox(Text({"描记显示选项", "Tracing Display Option"}), this);
    auto* row = new QHBoxLayout(display);
    for (size_t i = 0; i < std::size(kGroupBoxes); ++i) {
        m_groups[i] = new QCheckBox(Text(kGroupBoxes[i].text), display);
        row->addWidget(m_groups[i]);
        const int bit = kGroupBoxes[i].bit;
        QCheckBox* box = m_groups[i];
        // The box and its bit are captured per check box, so each one toggles only its own bit.
        connect(box, &QCheckBox::clicked, this, [this, box, bit] { ToggleGroup(box, bit); });
    }
    layout->addWidget(display);

    // activated fires only when the user chooses an item, not when OnInitDialog sets the current
    // index. Filling the combos therefore writes nothing into the view.
    connect(m_colorCombo, &QComboBox::activated, this, &CDrawSettingOptionDlg::OnSelchangeColor);
    connect(m_widthCombo, &QComboBox::activated, this, &CDrawSettingOptionDlg::OnSelchangeLineWidth);
    connect(m_fillCombo, &QComboBox::activated, this, &CDrawSettingOptionDlg::OnSelchangeFill);
    connect(m_fhPlane, &QRadioButton::clicked, this, &CDrawSettingOptionDlg::OnBnClickedFHPlane);
    connect(m_snPlane, &QRadioButton::clicked, this, &CDrawSettingOptionDlg::OnBnClickedSNPlane);
    connect(m_rulerPoint, &QRadioButton::clicked, this, &CDrawSettingOptionDlg::OnBnClickedRulerPoint);
    connect(m_noAlignment, &QRadioButton::clicked, this, &CDrawSettingOptionDlg::OnBnClickedCancelAlignment);
    connect(m_horizontal, &QCheckBox::clicked, this, &CDrawSettingOptionDlg::OnBnClickedHorizontalAlignment);
    connect(m_zoomRotating, &QCheckBox::clicked, this, &CDrawSettingOptionDlg::OnBnClickedZoomWhileRotating);
}

bool CDrawSettingOptionDlg::OnInitDialog() {
    // Views of kind 1, and views without a tracing, get no dialog.
    if (!m_pView || m_pView->m_nViewKind == 1 || !m_pView->m_setting.pCurrentTracing)
        return false;
    CPlovitanView& view = *m_pView;
    CurvedObjectInfo& tracing = *view.m_setting.pCurrentTracing;
    m_colorCombo->SelectColorValue(view.m_lineToothColor);
    m_widthCombo->clear();
    for (const CLangText& text : kLineWidthTexts)
        m_widthCombo->addItem(Text(text));
    // The width row is found by its text. A text missing from the list gives -1, which shows no
    // row.
    m_widthCombo->setCurrentIndex(
        m_widthCombo->findText(CPlovitanView::GetPointSetWidthText(view.m_pointSets, view.m_progressIndex)));
    m_fillCombo->clear();
    for (const CLangText& text : kFillTexts)
        m_fillCombo->addItem(Text(text));
    // A fill mode outside 0 to 2 shows as no selection.
    m_fillCombo->setCurrentIndex(view.m_toothFillMode >= 0 && view.m_toothFillMode <= 2 ? view.m_toothFillMode
                                                                                        : -1);

    // A plane counts as the active alignment when the tracing's point with the name of its
    // translation landmark has the type PointTranslation.
    const auto isHandle = [&](int landmark) {
        if (!view.m_pEngine)
            return false;
        const AnchorPoint* p = tracing.FindPointByName(view.m_pEngine->GetPointNameByIndex(landmark));
        return p && p->type == PointTranslation;
    };
    const auto showKeys = [&](alignment_pair pair) {
        m_translationEdit->setText(view.m_pEngine->GetPointNameByIndex(pair.translation));
        m_rotationEdit->setText(view.m_pEngine->GetPointNameByIndex(pair.rotation));
    };
    // The planes are tried in order FH, SN, ruler, and the first match wins. Only FH keeps
    // horizontal alignment enabled, checked when the view's rotation mode is 1.
    if (isHandle(kFHPlanePair.translation)) {
        m_fhPlane->setChecked(true);
        showKeys(kFHPlanePair);
        m_alignKind = 1;
        m_horizontal->setChecked(view.m_rotationMode == 1);
    } else {
        if (isHandle(kSNPlanePair.translation)) {
            m_snPlane->setChecked(true);
            showKeys(kSNPlanePair);
            m_alignKind = 2;
        } else if (isHandle(kRulerPair.translation)) {
            m_rulerPoint->setChecked(true);
            showKeys(kRulerPair);
            m_alignKind = 3;
        } else {
            m_translationEdit->clear();
            m_rotationEdit->clear();
            m_alignKind = 0;
        }
        m_horizontal->setEnabled(false);
        m_horizontal->setChecked(false);
    }
    m_zoomRotating->setChecked(view.m_zoomWhileRotating);
    for (size_t i = 0; i < std::size(kGroupBoxes); ++i)
        m_groups[i]->setChecked((view.m_shownGroups & kGroupBoxes[i].bit) != 0);
    // adjustSize runs first so that width() is final. The dialog then sits 10 pixels in from the
    // main window's right edge and 100 pixels below its top.
    if (IMainWindow* main = MainWindow()) {
        const QWidget* window = main->Window();
        const QRect client = window->geometry();
        adjustSize();
        move(client.left() + client.width() - width() - 10, client.top() + 100);
    }
    return true;
}

void CDrawSettingOptionDlg::SetAlignmentPoints(int translation, int rotation) {
    if (!m_pView || !m_pView->m_setting.pCurrentTracing || !m_pView->m_pEngine)
        return;
    CurvedObjectInfo& tracing = *m_pView->m_setting.pCurrentTracing;
    // The names are looked up before the change so that a failure message can name both points.
    const QString a = m_pView->m_pEngine->GetPointNameByIndex(translation);
    const QString b = m_pView->m_pEngine->GetPointNameByIndex(rotation);
    // On success the edits show the new pair, the view is marked modified and it repaints.
    if (SetAlignmentHandles(tracing, {translation, rotation})) {
        m_translationEdit->setText(a);
        m_rotationEdit->setText(b);
        m_pView->m_modified = 1;
        m_pView->viewport()->update();
        return;
    }
    // Both or nothing: the tracing keeps the handles it had.
    m_translationEdit->clear();
    m_rotationEdit->clear();
    ShowMessage(
        theApp.LangFormatStr(QStringLiteral("平移点 '%s' "), QStringLiteral("Translation point '%s' "), a) +
        theApp.LangFormatStr(QStringLiteral("或旋转点 '%s' "), QStringLiteral("or Rotation point '%s' "), b) +
        theApp.LangFormatStr(QStringLiteral("在文件 %s 中不存在！"),
                             QStringLiteral("doesn't exist in file %s!"), tracing.filePath));
}

void CDrawSettingOptionDlg::OnBnClickedFHPlane() {
    // Clicking the active plane again does nothing. m_alignKind is set even when the handles
    // couldn't be placed, so a second click on the same button doesn't try again.
    if (m_alignKind == 1)
        return;
    SetAlignmentPoints(kFHPlanePair.translation, kFHPlanePair.rotation);
    m_horizontal->setEnabled(true);
    m_alignKind = 1;
}

void CDrawSettingOptionDlg::OnBnClickedSNPlane() {
    if (m_alignKind == 2)
        return;
    SetAlignmentPoints(kSNPlanePair.translation, kSNPlanePair.rotation);
    m_horizontal->setEnabled(false);
    m_alignKind = 2;
}

void CDrawSettingOptionDlg::OnBnClickedRulerPoint() {
    if (m_alignKind == 3)
        return;
    SetAlignmentPoints(kRulerPair.translation, kRulerPair.rotation);
    m_horizontal->setEnabled(false);
    m_alignKind = 3;
}

void CDrawSettingOptionDlg::OnBnClickedCancelAlignment() {
    // m_alignKind 0 means no alignment is active, so there is nothing in the tracing to clear.
    if (m_alignKind == 0) {
        // Nothing was active: the button does not stay checked either.
        UncheckAll(m_noAlignment->group());
        return;
    }
    m_alignKind = 0;
    UncheckAll(m_noAlignment->group());
    ClearAlignment();
}

void CDrawSettingOptionDlg::ClearAlignment() {
    if (!m_pView || !m_pView->m_setting.pCurrentTracing)
        return;
    // The handle types are cleared first. Then the view turns back its FH rotation and repaints.
    ClearAlignmentHandles(*m_pView->m_setting.pCurrentTracing);
    m_translationEdit->clear();
    m_rotationEdit->clear();
    m_horizontal->setEnabled(false);
    m_horizontal->setChecked(false);
    m_pView->UndoFHRotation();
    m_pView->viewport()->update();
}

void CDrawSettingOptionDlg::OnBnClickedHorizontalAlignment() {
    if (!m_pView)
        return;
    // Checked means rotation mode 1, unchecked means 0. The view is given both the old and the new
    // mode.
    const int oldMode = m_pView->m_rotationMode;
    m_pView->m_rotationMode = m_horizontal->isChecked() ? 1 : 0;
    m_pView->OnRotationModeChanged(oldMode, m_pView->m_rotationMode);
    m_pView->viewport()->update();
}

void CDrawSettingOptionDlg::OnBnClickedZoomWhileRotating() {
    // This flips the view's flag rather than reading the check box. The two stay in step because
    // OnInitDialog starts the box from the flag.
    if (m_pView)
        m_pView->m_zoomWhileRotating = !m_pView->m_zoomWhileRotating;
}

void CDrawSettingOptionDlg::ToggleGroup(QCheckBox* box, int bit) {
    if (!m_pView)
        return;
    // Only this box's bit changes. For example, mask 0b101 with bit 0b100 unchecked becomes 0b001.
    if (box->isChecked())
        m_pView->m_shownGroups |= bit;
    else
        m_pView->m_shownGroups &= ~bit;
    m_pView->viewport()->update();
}

void CDrawSettingOptionDlg::OnSelchangeColor() {
    if (!m_pView)
        return;
    const CColorRef colour = m_colorCombo->GetCurrentColor();
    // Picking the colour already in use changes nothing and leaves the view unmodified.
    if (colour == m_pView->m_lineToothColor)
        return;
    // The colour goes to the current point set and to the teeth, which keep the fill mode now
    // shown in the combo.
    CPlovitanView::SetPointSetColor(m_pView->m_pointSets, m_pView->m_progressIndex, colour);
    m_pView->SetToothColor(m_pView->m_pointSets, m_pView->m_progressIndex, colour,
                           m_fillCombo->currentIndex());
    m_pView->m_lineToothColor = colour;
    m_pView->m_modified = 1;
    m_pView->viewport()->update();
}

void CDrawSettingOptionDlg::OnSelchangeLineWidth() {
    if (!m_pView)
        return;
    const int index = m_widthCombo->currentIndex();
    // The row maps to the width level: row 0 gives 1 and row 2 gives 3. With no row selected the
    // level is 3.
    const int level = index < 0 ? 3 : index + 1;
    const int current = m_widthCombo->findText(
        CPlovitanView::GetPointSetWidthText(m_pView->m_pointSets, m_pView->m_progressIndex));
    // Choosing the row that the current point set's width already shows does nothing.
    if (index == current)
        return;
    CPlovitanView::SetPointSetLineWidth(m_pView->m_pointSets, m_pView->m_progressIndex, level);
    m_pView->m_modified = 1;
    m_pView->viewport()->update();
}

void CDrawSettingOptionDlg::OnSelchangeFill() {
    if (!m_pView)
        return;
    const int index = m_fillCombo->currentIndex();
    // The fill mode is the row itself. Choosing the stored mode again returns without marking the
    // view.
    if (index == m_pView->m_toothFillMode)
        return;
    // The teeth keep the colour shown in the colour combo; only their fill changes.
    m_pView->SetToothColor(m_pView->m_pointSets, m_pView->m_progressIndex, m_colorCombo->GetCurrentColor(),
                           index);
    m_pView->m_toothFillMode = index;
    m_pView->m_modified = 1;
    m_pView->viewport()->update();
}
