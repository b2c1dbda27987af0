// The custom analysis-method editor's widgets; the catalogue lists, the name rules and the storing
// are CustomMethods'.
#include "gui/report/SettingCephMethodDlg.h"

#include "core/app/PlovitanApp.h"
#include "core/engine/CephEngine.h"
#include "core/report/CustomMethods.h"
#include "core/view/DigitizeLists.h"
#include "gui/report/NameInputForm.h"
#include "gui/shell/IMainWindow.h"
#include "gui/widgets/DragAndDropListBox.h"
#include "gui/widgets/MyMFCButton.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Picks the Chinese or the English text through the application's language choice; both literals
// are read as UTF-8.
QString Text(const char* zh, const char* en) {
    return theApp.LangText(QString::fromUtf8(zh), QString::fromUtf8(en));
}

// Checks every row's text, ignoring case, so "sna" finds an existing "SNA". It keeps the method's
// measurement list free of duplicates and tells whether the current method is still listed.
bool ListHolds(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Passes on the main window's engine; MainWindow() is used directly here, so a main window must
// exist when this constructor runs.
CSettingCephMethodDlg::CSettingCephMethodDlg(QWidget* parent)
    : CSettingCephMethodDlg(MainWindow()->Engine(), parent) {}

CSettingCephMethodDlg::CSettingCephMethodDlg(CCephEngine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine) {
    setWindowTitle(Text("测量方法设置", "Ceph Method Setting Dialog"));
    // BuildControls must come first: OnInitDialog initialises the buttons and fills the lists that
    // BuildControls creates.
    BuildControls();
    OnInitDialog();
}

void CSettingCephMethodDlg::BuildControls() {
    // The three visible groups stand side by side in the order of their numbered titles. The two
    // measurement groups get the spare width.
    auto* outer = new QHBoxLayout(this);

    auto* custom = new QGroupBox(Text("1. 自定义方法", "1. Custom Method"), this);
    auto* customLayout = new QVBoxLayout(custom);
    m_listCustom = new QListWidget(custom);
    customLayout->addWidget(m_listCustom, 1);
    m_btnNew = new CMyMFCButton(custom);
    m_btnDelete = new CMyMFCButton(custom);
    m_btnRename = new CMyMFCButton(custom);
    for (CMyMFCButton* button : {m_btnNew, m_btnDelete, m_btnRename})
        customLayout->addWidget(button);
    outer->addWidget(custom);

    auto* add = new QGroupBox(Text("2. 添加测量项目", "2. Add Measurement"), this);
    auto* addLayout = new QVBoxLayout(add);
    addLayout->addWidget(new QLabel(Text("标准：", "Standard:"), add));
    m_listStandard = new QListWidget(add);
    addLayout->addWidget(m_listStandard, 1);
    addLayout->addWidget(new QLabel(Text("所有测量项目：", "All Measurements:"), add));
    m_listAll = new QListWidget(add);
    addLayout->addWidget(m_listAll, 2);
    outer->addWidget(add, 1);

    auto* mine = new QGroupBox(Text("3. 自定义测量项目", "3. Custome Measurement"), this);
    auto* mineLayout = new QVBoxLayout(mine);
    // Drag reordering in this list sets its m_bMoved flag, which IsModified reads together with
    // m_bModified.
    m_listMeasures = new CDragAndDropListBox(mine);
    mineLayout->addWidget(m_listMeasures, 1);
    auto* buttons = new QHBoxLayout;
    m_btnReset = new QPushButton(Text("重置", "Reset"), mine);
    m_btnOk = new QPushButton(Text("确定", "OK"), mine);
    buttons->addWidget(m_btnReset);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOk);
    mineLayout->addLayout(buttons);
    outer->addWidget(mine, 1);

    // The landmark keys of the catalogue; kept, never shown.
    auto* points = new QGroupBox(Text("测量点", "Measurement Point"), this);
    auto* pointsLayout = new QVBoxLayout(points);
    m_listPoints = new QListWidget(points);
    m_listPoints->setSelectionMode(QAbstractItemView::MultiSelection);
    pointsLayout->addWidget(m_listPoints);
    points->hide();

    // The static_cast gives the braced list one element type. The hidden landmark list is left out
    // of the sizing.
    for (QListWidget* list :
         {m_listCustom, m_listStandard, m_listAll, static_cast<QListWidget*>(m_listMeasures)})
        list->setMinimumSize(200, 360);
    // The filter goes on each viewport because mouse presses arrive there; eventFilter compares
    // against these viewports. The custom list gets no filter, so a method can always be picked.
    for (QListWidget* list :
         {m_listStandard, m_listAll, static_cast<QListWidget*>(m_listMeasures), m_listPoints})
        list->viewport()->installEventFilter(this);

    connect(m_listCustom, &QListWidget::itemSelectionChanged, this,
            &CSettingCephMethodDlg::OnLbnSelchangeCustomMethod);
    connect(m_btnOk, &QPushButton::clicked, this, &CSettingCephMethodDlg::OnBnClickedOk);
    connect(m_btnNew, &QToolButton::clicked, this, &CSettingCephMethodDlg::OnBnClickedNewCustom);
    connect(m_btnDelete, &QToolButton::clicked, this, &CSettingCephMethodDlg::OnBnClickedDeleteCustom);
    connect(m_btnRename, &QToolButton::clicked, this, &CSettingCephMethodDlg::OnBnClickedRename);
    connect(m_listStandard, &QListWidget::itemDoubleClicked, this,
            &CSettingCephMethodDlg::OnLbnDblclkStandard);
    connect(m_listAll, &QListWidget::itemDoubleClicked, this,
            &CSettingCephMethodDlg::OnLbnDblclkAllMeasurements);
    connect(m_listMeasures, &QListWidget::itemDoubleClicked, this,
            &CSettingCephMethodDlg::OnLbnDblclkMethodMeasurements);
    connect(m_btnReset, &QPushButton::clicked, this, &CSettingCephMethodDlg::OnBnClickedReset);

    // The default asker opens the name dialog seeded with the given name. On OK it copies back
    // that dialog's trimmed text, and on Cancel it leaves the name as it was.
    m_askName = [this](QString& name) {
        CSettingCephMethNewNameDlg dialog(name, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        name = dialog.m_strName;
        return true;
    };
}

// Delete and Rename start disabled because no custom method is selected yet. Every list is cleared
// before it is filled, so the lists never hold a row twice from filling.
void CSettingCephMethodDlg::OnInitDialog() {
    m_btnNew->InitButton(473, Text("新建自定义", "New Custom   "),
                         Text("新建自定义方法", "New customized method"), false);
    m_btnDelete->InitButton(474, Text("删除自定义", "Delete Custom"),
                            Text("删除自定义方法", "Delete customized method"), false);
    m_btnRename->InitButton(475, Text("重命名", "Rename       "),
                            Text("重命名自定义方法", "Rename customized method"), false);
    m_btnDelete->setEnabled(false);
    m_btnRename->setEnabled(false);
    m_listCustom->clear();
    m_listStandard->clear();
    m_listAll->clear();
    m_listMeasures->clear();
    m_listPoints->clear();
    m_listStandard->addItems(StandardMethodNames(m_engine));
    m_listCustom->addItems(CustomMethodNames(m_engine));
    m_listAll->addItems(CatalogueMeasureNames(m_engine));
    for (const ceph_point_def& point : m_engine.m_points)
        m_listPoints->addItem(point.point_name);
}

// Reloads the standard methods and the catalogue, empties the method's measurement list and clears
// the landmark selection. It leaves the custom list, the current method and both modified flags
// untouched.
void CSettingCephMethodDlg::FillLists() {
    m_listStandard->clear();
    m_listStandard->addItems(StandardMethodNames(m_engine));
    m_listAll->clear();
    m_listAll->addItems(CatalogueMeasureNames(m_engine));
    m_listMeasures->clear();
    m_listPoints->clearSelection();
}

// Gives the row texts from top to bottom; an empty list gives an empty list.
QStringList CSettingCephMethodDlg::ListTexts(const QListWidget* list) const {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList CSettingCephMethodDlg::MethodMeasurements() const {
    return ListTexts(m_listMeasures);
}

bool CSettingCephMethodDlg::IsModified() const {
    return m_bModified || m_listMeasures->m_bMoved;
}

// An unknown method changes nothing, even with replace set. Otherwise, with replace the list is
// rebuilt from the method. Without it, the method's names are merged in, skipping names already
// listed (ignoring case), and new ones are appended at the end. For example, [A, B] merged with
// [B, C] gives [A, B, C]. Repainting is off while the rows are added.
void CSettingCephMethodDlg::ShowMethodMeasurements(const QString& method, bool replace) {
    QStringList names;
    if (!MethodMeasureNames(m_engine, method, names))
        return;
    m_listMeasures->setUpdatesEnabled(false);
    if (replace)
        m_listMeasures->clear();
    for (const QString& name : names)
        if (!ListHolds(m_listMeasures, name))
            m_listMeasures->addItem(name);
    m_listMeasures->setUpdatesEnabled(true);
}

void CSettingCephMethodDlg::AddMeasurementIfMissing(const QString& name) {
    if (!ListHolds(m_listMeasures, name))
        m_listMeasures->addItem(name);
}

// Does nothing for a name the engine does not know. The leading :: calls the free function of the
// same name with the rows in their shown order, not this member again.
void CSettingCephMethodDlg::SaveCustomMethod(const QString& method) {
    if (!m_engine.FindMethod(method))
        return;
    ::SaveCustomMethod(m_engine, method, MethodMeasurements());
}

// A deselection is ignored, and picking the method already shown keeps its unsaved edits. On a
// switch, the previous method is saved only if it was modified and the user agrees. Both flags are
// then cleared either way, so a declined save discards the edits, and the saved list of the new
// method replaces the rows.
void CSettingCephMethodDlg::OnLbnSelchangeCustomMethod() {
    QListWidgetItem* item = m_listCustom->currentItem();
    if (!item || !item->isSelected())
        return;
    m_btnDelete->setEnabled(true);
    m_btnRename->setEnabled(true);
    const QString selected = item->text();
    if (selected == m_strCurrentMethod)
        return;
    if (IsModified() &&
        theApp.LangConfirmStr(QString::fromUtf8("自定义方法'%s'已修改，是否保存？"),
                              QString::fromUtf8("Custom method '%s' has been modified，save it?"),
                              m_strCurrentMethod))
        SaveCustomMethod(m_strCurrentMethod);
    m_bModified = false;
    m_listMeasures->m_bMoved = false;
    m_strCurrentMethod = selected;
    ShowMethodMeasurements(selected, true);
}

// Merges the standard method's measurements into the current list. It marks the list modified even
// when nothing new was added.
void CSettingCephMethodDlg::OnLbnDblclkStandard() {
    QListWidgetItem* item = m_listStandard->currentItem();
    if (!item)
        return;
    ShowMethodMeasurements(item->text(), false);
    m_bModified = true;
}

// Appends a single catalogue measurement unless it is already listed; the list is marked modified
// in both cases.
void CSettingCephMethodDlg::OnLbnDblclkAllMeasurements() {
    QListWidgetItem* item = m_listAll->currentItem();
    if (!item)
        return;
    AddMeasurementIfMissing(item->text());
    m_bModified = true;
}

void CSettingCephMethodDlg::OnLbnDblclkMethodMeasurements() {
    QListWidgetItem* item = m_listMeasures->currentItem();
    if (!item)
        return;
    // takeItem detaches the row from the list and delete frees it; the double-clicked measurement
    // is thereby removed.
    delete m_listMeasures->takeItem(m_listMeasures->row(item));
    m_bModified = true;
}

// An already empty list is not marked modified. Reset empties the list; it does not reload the
// saved measurements.
void CSettingCephMethodDlg::OnBnClickedReset() {
    if (m_listMeasures->count() == 0)
        return;
    m_listMeasures->clear();
    m_bModified = true;
}

// Each round starts again from the initial name, so a rejected entry is not offered again. A
// missing asker counts as Cancel. Names are checked against the standard and custom lists as they
// are shown now.
bool CSettingCephMethodDlg::AskMethodName(const QString& initial, QString& name) {
    for (;;) {
        name = initial;
        if (!m_askName || !m_askName(name))
            return false;
        if (AcceptCustomMethodName(name, ListTexts(m_listStandard), ListTexts(m_listCustom)))
            return true;
    }
}

void CSettingCephMethodDlg::OnBnClickedNewCustom() {
    QString name;
    if (!AskMethodName(QString(), name))
        return;
    // FillLists empties the measurement list, so the new method starts with no measurements.
    FillLists();
    m_strCurrentMethod = name;
    {
        // Selecting the new entry is no change of method; it is the selected one, so Delete and
        // Rename act on it.
        const QSignalBlocker blocker(m_listCustom);
        m_listCustom->addItem(name);
        m_listCustom->setCurrentRow(m_listCustom->count() - 1);
    }
    m_btnDelete->setEnabled(true);
    m_btnRename->setEnabled(true);
    CreateCustomMethod(m_engine, name);
}

// The engine deletes the method first, and then the row is removed with signals blocked so the
// selection handler does not run. The current method keeps the deleted name, which is no longer
// listed, so eventFilter blocks clicks on the measurement lists until another method is picked.
void CSettingCephMethodDlg::OnBnClickedDeleteCustom() {
    QListWidgetItem* item = m_listCustom->currentItem();
    if (!item || !item->isSelected()) {
        theApp.LangMessageBox(QString::fromUtf8("请选择要删除的自定义方法！"),
                              QStringLiteral("Please choose customized method to be deleted!"));
        return;
    }
    const QString name = item->text();
    if (!theApp.LangConfirmStr(QString::fromUtf8("确定要删除自定义方法'%s'吗？"),
                               QStringLiteral("Are you sure delete the customized method '%s'?"), name))
        return;
    DeleteCustomMethod(m_engine, name);
    {
        const QSignalBlocker blocker(m_listCustom);
        delete m_listCustom->takeItem(m_listCustom->row(item));
        m_listCustom->clearSelection();
    }
    FillLists();
}

// The custom list is reloaded from the engine, and the row the renamed method had is selected
// again. The current method becomes whatever name now sits at that row. The blocker lasts to the
// end of the function, so neither the clear nor the reselection calls the selection handler. If
// that row no longer exists, nothing is selected and the old current name stays.
void CSettingCephMethodDlg::OnBnClickedRename() {
    QListWidgetItem* item = m_listCustom->currentItem();
    if (!item || !item->isSelected()) {
        theApp.LangMessageBox(QString::fromUtf8("请选择要重命名的自定义方法！"),
                              QStringLiteral("Please choose customized method to be renamed!"));
        return;
    }
    const QString old = item->text();
    const int row = m_listCustom->row(item);
    QString name;
    if (!AskMethodName(old, name))
        return;
    RenameCustomMethod(m_engine, old, name);
    const QSignalBlocker blocker(m_listCustom);
    m_listCustom->setUpdatesEnabled(false);
    m_listCustom->clear();
    m_listCustom->addItems(CustomMethodNames(m_engine));
    if (row < m_listCustom->count()) {
        m_listCustom->setCurrentRow(row);
        m_strCurrentMethod = m_listCustom->item(row)->text();
    }
    m_listCustom->setUpdatesEnabled(true);
}

// Saves under the selected row's name, and only when something changed; without a selection, the
// dialog closes without saving.
void CSettingCephMethodDlg::OnBnClickedOk() {
    QListWidgetItem* item = m_listCustom->currentItem();
    if (item && item->isSelected() && IsModified())
        SaveCustomMethod(item->text());
    accept();
}

// Only presses and double clicks are screened, and returning true consumes them. The landmark list
// never takes a click. The other three lists take clicks only while the current method is
// non-empty and still in the custom list. For example, right after a delete they take none.
bool CSettingCephMethodDlg::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return QDialog::eventFilter(watched, event);
    if (watched == m_listPoints->viewport())
        return true;
    const bool shown = ListHolds(m_listCustom, m_strCurrentMethod) && !m_strCurrentMethod.isEmpty();
    if (!shown && (watched == m_listStandard->viewport() || watched == m_listAll->viewport() ||
                   watched == m_listMeasures->viewport()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// m_strName starts as the given name, and the form calls OnBnClickedOk on confirm. The text is
// selected so that typing replaces the proposed name.
CSettingCephMethNewNameDlg::CSettingCephMethNewNameDlg(const QString& name, QWidget* parent)
    : QDialog(parent), m_strName(name) {
    setWindowTitle(Text("输入自定义方法名称", "Input Custom Method Name"));
    m_edit = BuildNameInputForm(this, Text("自定义方法名称：", "Custom Method Name："), name,
                                [this] { OnBnClickedOk(); });
    m_edit->setFocus();
    m_edit->selectAll();
}

void CSettingCephMethNewNameDlg::OnBnClickedOk() {
    m_strName = m_edit->text().trimmed();
    accept();
}

// Without a main window nothing opens. The result of exec is ignored because the dialog saves its
// changes itself.
void RunCephMethodDialog() {
    IMainWindow* main = MainWindow();
    if (!main)
        return;
    CSettingCephMethodDlg dlg(main->Engine(), main->Window());
    dlg.exec();
}
