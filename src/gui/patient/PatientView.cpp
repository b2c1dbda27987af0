// The patient pane's widgets and commands. What the tree holds and the save's writes are in
// PatientTree and ImageViewSave.
#include "gui/patient/PatientView.h"

#include "core/app/PlovitanApp.h"
#include "core/base/ImageFileCheck.h"
#include "core/database/PatientDB.h"
#include "core/patient/ImageViewSave.h"
#include "core/patient/PatientTree.h"
#include "core/platform/DesktopOpen.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Messages.h"
#include "core/view/IPlovitanView.h"
#include "core/view/ImageFileFilter.h"
#include "core/view/ViewGeometry.h"
#include "gui/patient/PatientInfoDlg.h"
#include "gui/patient/PatientSaveDlg.h"
#include "gui/shell/FrameLinks.h"
#include "gui/shell/IMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Only used to build the tree widget's object name, so the tree is found by the name
// "PatientTree4".
constexpr int kTreeId = 4;
// Stored as the toolbar action's data; the action's click is wired directly to OnOpenPatient.
constexpr int kOpenPatientButton = 135;
// Command ids that RegisterPatientPane binds on the main window to the pane's Open Patient and
// Import Patient.
constexpr int kCommandNewOpen = 32871;
constexpr int kCommandImportPatient = 32925;

// Tree images: root, patient, progress, image.
enum { kImageRoot = 0, kImagePatient = 1, kImageProgress = 2, kImageImage = 3 };

// Maps a node image number onto a style icon; `image` must be 0 to 3, in the enum's order root,
// patient, progress, image.
QIcon NodeIcon(int image) {
    static const QStyle::StandardPixmap kIcons[] = {QStyle::SP_DirHomeIcon, QStyle::SP_FileDialogDetailedView,
                                                    QStyle::SP_DirIcon, QStyle::SP_FileIcon};
    return QApplication::style()->standardIcon(kIcons[image]);
}

// With a null parent the item is not in any tree yet; InsertRootNode adds it as the top-level item
// itself.
QTreeWidgetItem* MakeNode(QTreeWidgetItem* parent, const QString& text, int image) {
    auto* item = new QTreeWidgetItem(parent, QStringList(text));
    item->setIcon(0, NodeIcon(image));
    return item;
}

// Image nodes carry their process index under Qt::UserRole; any other node has no data there and
// reads as 0.
int NodeProcessIndex(const QTreeWidgetItem* item) {
    return item->data(0, Qt::UserRole).toInt();
}

// Used both as the root's label and by OnDoubleClick to recognise the root node by its text.
QString RootText() {
    return theApp.LangText(QStringLiteral("病人"), QStringLiteral("Patient"));
}

} // namespace

CPatientView::CPatientView(QWidget* parent) : QWidget(parent) {
    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("PatientToolBar"));
    m_wndToolBar->setMovable(false);
    m_wndToolBar->setIconSize(QSize(16, 15));
    // The single toolbar button opens the patient browser, as the "New Open" command and the
    // root's double-click do.
    QAction* open =
        m_wndToolBar->addAction(QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton),
                                theApp.LangText(QStringLiteral("打开病人"), QStringLiteral("Open Patient")));
    open->setData(kOpenPatientButton);
    connect(open, &QAction::triggered, this, &CPatientView::OnOpenPatient);

    m_wndTree = new QTreeWidget(this);
    m_wndTree->setObjectName(QStringLiteral("PatientTree%1").arg(kTreeId));
    m_wndTree->setHeaderHidden(true);
    m_wndTree->setRootIsDecorated(true);
    m_wndTree->setIconSize(QSize(16, 16));
    // A custom context menu lets OnContextMenu choose the menu by the clicked node's depth.
    m_wndTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_wndTree, &QWidget::customContextMenuRequested, this, &CPatientView::OnContextMenu);
    // The lambda drops the column, since only the item matters to OnDoubleClick.
    connect(m_wndTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OnDoubleClick(item); });

    // The toolbar at its own height on top; the tree below, inset by one pixel.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(1);
    layout->addWidget(m_wndToolBar);
    layout->addWidget(m_wndTree);
    InsertRootNode();
}

// --- Tree ---------------------------------------------------------------------------------------

void CPatientView::InsertRootNode() {
    // A fresh bold, expanded root; the patient node of FillPatientTree hangs below it.
    m_hRoot = MakeNode(nullptr, RootText(), kImageRoot);
    m_wndTree->addTopLevelItem(m_hRoot);
    QFont bold = m_hRoot->font(0);
    bold.setBold(true);
    m_hRoot->setFont(0, bold);
    m_hRoot->setExpanded(true);
}

void CPatientView::RefreshTree() {
    // Updates are paused so clearing and re-adding the root repaint once.
    m_wndTree->setUpdatesEnabled(false);
    m_wndTree->clear();
    // clear() has deleted every item, so the old root pointer is dropped before InsertRootNode
    // sets a new one.
    m_hRoot = nullptr;
    InsertRootNode();
    m_wndTree->setUpdatesEnabled(true);
    m_wndTree->viewport()->update();
}

bool CPatientView::HasOpenPatient() const {
    // A patient is open only while the root has a child, which FillPatientTree adds and
    // RefreshTree removes.
    return m_hRoot && m_hRoot->childCount() > 0;
}

void CPatientView::FillPatientTree() {
    // The whole tree is rebuilt from m_patient each time, so the old nodes go first.
    RefreshTree();
    // Open views are pointed at the current records of m_patient before the nodes are made.
    RebindViews();
    QTreeWidgetItem* patientNode = MakeNode(m_hRoot, m_patient.PatientName, kImagePatient);
    const patient_tree tree = BuildPatientTree(m_patient);
    for (const patient_tree_progress& progress : tree.progresses) {
        QTreeWidgetItem* progressNode = MakeNode(patientNode, progress.name, kImageProgress);
        for (const patient_tree_image& image : progress.images)
            MakeNode(progressNode, image.text, kImageImage)->setData(0, Qt::UserRole, image.processIndex);
        progressNode->setExpanded(true);
    }
    patientNode->setExpanded(true);
    m_hRoot->setExpanded(true);
}

// Counts ancestors: an image node has progress, patient and root above it, giving 3; the root and
// a null item give 0.
int CPatientView::NodeDepth(const QTreeWidgetItem* item) {
    int depth = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++depth;
    return depth;
}

CPatientProcess* CPatientView::FindProgressById(int processIndex) {
    return FindProgressRecord(m_patient, processIndex);
}

QTreeWidgetItem* CPatientView::SelectedNode() const {
    return m_wndTree->currentItem();
}

IMainWindow* CPatientView::MainFrame() {
    return MainWindow();
}

// Returns the first view bound to that process index; null when there is no main window or no such
// view.
IPlovitanView* CPatientView::FindImageView(int processIndex) const {
    IMainWindow* main = MainFrame();
    if (!main)
        return nullptr;
    for (IPlovitanView* view : main->Views())
        if (view->GetViewKind() != 1 && view->GetProgressIndex() == processIndex)
            return view;
    return nullptr;
}

// Views with no progress are left alone; for the others FindProgressById may return null.
void CPatientView::RebindViews() {
    IMainWindow* main = MainFrame();
    if (!main)
        return;
    for (IPlovitanView* view : main->Views())
        if (view->GetViewKind() != 1 && view->GetProgress())
            view->BindProgress(view->GetProgressIndex(), FindProgressById(view->GetProgressIndex()));
}

// --- Menus and mouse ----------------------------------------------------------------------------

QMenu* CPatientView::MakeContextMenu(int depth) {
    // One menu entry: both texts, and the member it runs; a null English text makes a separator
    // and a null handler a disabled entry.
    struct menu_item {
        const char16_t* zh;
        const char16_t* en;
        void (CPatientView::*handler)();
    };
    auto build = [this](std::initializer_list<menu_item> items) {
        auto* menu = new QMenu(this);
        for (const menu_item& item : items) {
            if (!item.en) {
                menu->addSeparator();
                continue;
            }
            QAction* action =
                menu->addAction(theApp.LangText(QString::fromUtf16(item.zh), QString::fromUtf16(item.en)));
            if (item.handler)
                connect(action, &QAction::triggered, this, item.handler);
            else
                action->setEnabled(false); // a command this pane does not carry
        }
        return menu;
    };
    const menu_item separator{nullptr, nullptr, nullptr};
    // Depth 0 root, 1 patient, 2 progress, 3 image; a deeper node or an unknown depth gets no
    // menu.
    switch (depth) {
    case 0:
        return build({{u"打开病人", u"Open Patient", &CPatientView::OnOpenPatient},
                      {u"关闭病人", u"Close Patient", &CPatientView::OnClosePatient},
                      {u"导入病人", u"Import Patient", &CPatientView::OnImportPatient}});
    case 1: {
        QMenu* menu = build(
            {{u"添加病人进程", u"Add Patient Progress", &CPatientView::OnAddPatientProgress},
             {u"清除重叠数据", u"Clear Superimposition Data", &CPatientView::OnClearSuperimpositionData},
             separator,
             {u"更新病人信息", u"Update Patient Infomation", &CPatientView::OnUpdatePatientInfo},
             {u"打开病人目录", u"Open Patient Folder", &CPatientView::OnOpenPatientFolder},
             separator,
             {u"导出病人信息", u"Export Patient Infomation", &CPatientView::OnExportPatient},
             {u"导入病人进程", u"Import Patient Progress", &CPatientView::OnImportPatientProgress}});
        // Index 1 is Clear Superimposition Data (separators count as actions), enabled only while
        // the patient's superimpose folder exists.
        menu->actions().at(1)->setEnabled(QFileInfo(m_patient.GetSuperimposeDir()).isDir());
        return menu;
    }
    case 2:
        return build({{u"导入图像", u"Import Image", &CPatientView::OnImportImage},
                      separator,
                      {u"导出病人进程", u"Export Patient Progress", &CPatientView::OnExportPatientProgress},
                      {u"删除病人进程", u"Delete Patient Progress", &CPatientView::OnDeletePatientProgress}});
    case 3: {
        // Showing the image menu brings that image's view to the front.
        IPlovitanView* view = nullptr;
        // `view` stays null without a selected node, a main window or an open view of that image,
        // which the enabling below relies on.
        if (QTreeWidgetItem* node = SelectedNode(); node && MainFrame())
            if ((view = FindImageView(NodeProcessIndex(node))))
                MainFrame()->ActivateView(view);
        QMenu* menu = build({{u"打开", u"Open", &CPatientView::OnOpenImage},
                             {u"保存", u"Save", &CPatientView::OnSaveImage},
                             {u"删除", u"Delete", &CPatientView::OnDeleteImage},
                             {u"打开图像目录", u"Open Image Folder", &CPatientView::OnOpenImageFolder},
                             separator,
                             {u"导入点", u"Import Point", &CPatientView::OnImportPoint},
                             {u"清除点", u"Clear Point", &CPatientView::OnClearPoint}});
        if (SelectedNode()) {
            const bool hasPointSet = view && HasPointSet(*view);
            // Separators count, so 5 is Import Point and 6 Clear Point: a view with points allows
            // only Clear, one without only Import, no open view neither.
            menu->actions().at(5)->setEnabled(view && !hasPointSet);
            menu->actions().at(6)->setEnabled(view && hasPointSet);
        }
        return menu;
    }
    default:
        return nullptr;
    }
}

bool CPatientView::HasPointSet(IPlovitanView& view) {
    const std::list<CurvedObjectInfo*>* sets = view.GetPointSets();
    // A view without a point-set list counts as holding no points.
    return sets && LastPointSetHasContours(*sets);
}

// Brings the image's view to the front first so the import acts on that view; with no open view
// nothing happens.
void CPatientView::OnImportPoint() {
    QTreeWidgetItem* node = SelectedNode();
    IPlovitanView* view = node ? FindImageView(NodeProcessIndex(node)) : nullptr;
    if (!view || !MainFrame())
        return;
    MainFrame()->ActivateView(view);
    view->OnImportPoints();
}

// As OnImportPoint, but clears every point of the activated view.
void CPatientView::OnClearPoint() {
    QTreeWidgetItem* node = SelectedNode();
    IPlovitanView* view = node ? FindImageView(NodeProcessIndex(node)) : nullptr;
    if (!view || !MainFrame())
        return;
    MainFrame()->ActivateView(view);
    view->OnClearAllPoints();
}

void CPatientView::OnContextMenu(const QPoint& pos) {
    QTreeWidgetItem* item = m_wndTree->itemAt(pos);
    // A right-click on empty space keeps the current item and gets the root menu, since the depth
    // falls back to 0.
    if (item)
        m_wndTree->setCurrentItem(item);
    m_wndTree->setFocus();
    QMenu* menu = MakeContextMenu(item ? NodeDepth(item) : 0);
    if (!menu)
        return;
    // Without a main window the menu is shown directly; a main window can suppress it by returning
    // false.
    if (!MainFrame() || MainFrame()->OnShowPopupMenu(menu))
        menu->exec(m_wndTree->viewport()->mapToGlobal(pos));
    // exec() blocks until the menu closes, so the menu is released afterwards; the one from
    // MakeContextMenu belongs to the caller.
    menu->deleteLater();
}

void CPatientView::OnDoubleClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    m_wndTree->setCurrentItem(item);
    // Root opens the patient browser and an image node opens its image; patient and progress nodes
    // do nothing on double-click.
    if (item->text(0) == RootText())
        OnOpenPatient();
    else if (NodeDepth(item) == 3)
        OnOpenImage();
}

// --- Patient commands ---------------------------------------------------------------------------

void CPatientView::OnOpenPatient() {
    // The browser runs only when the login state equals 3 and a browser runner has been registered
    // in FrameLinks.
    if (theApp.m_loginInfo.state == 3 && FrameLinks().runPatientBrowser)
        FrameLinks().runPatientBrowser();
}

void CPatientView::OnClosePatient() {
    if (!HasOpenPatient())
        return;
    // A view kept open keeps its patient.
    if (IMainWindow* main = MainFrame(); main && !main->CloseAllViews())
        return;
    // Leaves only the root, so HasOpenPatient turns false.
    RefreshTree();
}

void CPatientView::RunInfoDialog(int mode) {
    // The form works on m_patient in the given mode; a test may replace its modal run through
    // m_runInfoDialog.
    CPatientInfoDlg dlg(&m_patient, mode, MainFrame() ? MainFrame()->Window() : nullptr);
    const int result = m_runInfoDialog ? m_runInfoDialog(dlg) : dlg.exec();
    if (result != QDialog::Accepted)
        return;
    CPatientDB db;
    // OpenPatientDB returns 0 when it opened; otherwise nothing is stored, but the tree is still
    // rebuilt from m_patient.
    if (db.OpenPatientDB(m_patient.DbPath) == 0) {
        dlg.GetForm().Store(db);
        db.ClosePatientDB();
    }
    FillPatientTree();
}

void CPatientView::OnAddPatientProgress() {
    RunInfoDialog(CPatientInfoForm::kAddProgress);
}

void CPatientView::OnUpdatePatientInfo() {
    RunInfoDialog(CPatientInfoForm::kUpdatePatient);
}

void CPatientView::OnOpenPatientFolder() {
    const QString folder = m_patient.GetPatientDir();
    // Needs a selected node and an existing folder; otherwise nothing opens.
    if (SelectedNode() && QFileInfo(folder).isDir())
        OpenWithDesktop(folder);
}

void CPatientView::OnClearSuperimpositionData() {
    const QString folder = m_patient.GetSuperimposeDir();
    if (!QFileInfo(folder).isDir()) {
        theApp.LangMessageBoxStr(QStringLiteral("重叠目录 %s 不存在！"),
                                 QStringLiteral("Superimposition foler %s doesn't exist!"), folder);
        return;
    }
    IMainWindow* main = MainFrame();
    if (!main)
        return;
    // Superimposition windows are closed first only when any view is open, so no window holds the
    // folder while it is deleted.
    if (!main->Views().empty())
        main->CloseSuperimpositionWindows();
    // Success needs both a true result and the folder to be gone afterwards.
    if (DeleteFolder(folder, m_patient.GetPatientDir()) && !QFileInfo::exists(folder))
        theApp.LangNoticeStr({"删除重叠目录 %s 成功！", "Delete superimposition folder %s successful!"},
                             folder);
    else
        theApp.LangMessageBoxStr(QStringLiteral("删除重叠目录 %s 失败！"),
                                 QStringLiteral("Delete superimposition folder %s failed!"), folder);
}

// --- Progress commands --------------------------------------------------------------------------

void CPatientView::OnDeletePatientProgress() {
    QTreeWidgetItem* node = SelectedNode();
    IMainWindow* main = MainFrame();
    if (!node || !main)
        return;
    const QString name = node->text(0);
    // Nothing is closed or deleted unless the user confirms.
    if (!theApp.LangConfirmStr(QStringLiteral("确定删除病人进程 %s？"),
                               QStringLiteral("Are you sure delete patient progress %s?"), name))
        return;
    const CPatientProcess* first = nullptr;
    // Every record with the progress's name belongs to it: each one's views are closed, and the
    // first one stands for the database delete and its superimpose folder.
    for (const CPatientProcess& process : m_patient.Processes) {
        if (process.ProcessName != name)
            continue;
        if (!first)
            first = &process;
        main->ClosePatientViews(process.ProcessIndex);
    }
    if (first) {
        CPatientDB db;
        if (db.OpenPatientDB(m_patient.DbPath) == 0) {
            db.DeleteProcessByName(first);
            db.ClosePatientDB();
        }
        if (!first->SuperimposeDir.isEmpty())
            DeleteFolder(first->SuperimposeDir, m_patient.GetPatientDir());
    }
    // DeleteFolder never leaves the patient folder, whatever the name holds.
    DeleteFolder(m_patient.GetPatientDir() + QLatin1Char('/') + name, m_patient.GetPatientDir());
    auto& list = m_patient.Processes;
    // All records of that name leave the list, not only the first.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const CPatientProcess& p) { return p.ProcessName == name; }),
               list.end());
    // The node is deleted before FillPatientTree rebuilds the tree from the trimmed list.
    delete node;
    FillPatientTree();
}

void CPatientView::OnImportImage() {
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return;
    const QString name = node->text(0);
    const QString patientDir = m_patient.GetPatientDir();
    QString chosen;
    // A test picker replaces the file dialog, which starts in the patient folder and filters by
    // the readable image formats.
    if (m_imagePicker) {
        chosen = m_imagePicker(patientDir);
    } else {
        QFileDialog dialog(nullptr, QString(), patientDir);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(BuildImageFilter(BuildImageCodecList()));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().front();
    }
    if (chosen.isEmpty())
        return;
    // A non-empty text means the file may not be imported and is shown instead.
    if (const QString refused = ImageImportRefusedText(chosen); !refused.isEmpty()) {
        ShowMessage(refused);
        return;
    }
    // The copy goes into the progress folder, e.g. "<patient>/Visit1/scan.png" for scan.png under
    // progress Visit1.
    const QString target =
        patientDir + QLatin1Char('/') + name + QLatin1Char('/') + QFileInfo(chosen).fileName();
    // A target outside the patient folder fails; a file already at the target is not copied onto
    // itself.
    if (!IsInsidePatientFolder(m_patient, target) ||
        (QFileInfo(target).absoluteFilePath() != QFileInfo(chosen).absoluteFilePath() &&
         !CopyFileChecked(chosen, target))) {
        theApp.LangMessageBoxStr(QStringLiteral("加载文件 '%s' 失败！请加载其他文件！"),
                                 QStringLiteral("Load file '%s' failed! Please load another file!"), chosen);
        return;
    }
    IMainWindow* main = MainFrame();
    if (main) {
        // An image already open in a view is brought to the front instead of opened twice; the
        // copy made above stays.
        for (IPlovitanView* view : main->Views()) {
            const CPatientProcess* progress = view->GetProgress();
            if (view->GetViewKind() != 1 && progress && progress->GetImageFilePath() == target) {
                theApp.LangMessageBox(QStringLiteral("病人图像已经打开！"),
                                      QStringLiteral("Patient's image has beed opened!"));
                main->ActivateView(view);
                return;
            }
        }
    }
    if (!theApp.OpenDocument(target)) {
        ShowMessage(ImageOpenFailedText(target));
        return;
    }
    CPatientProcess process;
    process.PatientID = m_patient.PatientID;
    // A new record for the image, typed 0, named after the progress and holding the file name
    // only.
    process.ProcessType = 0;
    process.ProcessName = name;
    process.ImagePath = QFileInfo(target).fileName();
    CPatientDB db;
    if (db.OpenPatientDB(m_patient.DbPath) == 0) {
        db.InsertProcess(m_patient.PatientID, &process);
        db.ClosePatientDB();
    }
    // The node takes the record's ProcessIndex as it stands after InsertProcess.
    MakeNode(node, process.ImagePath, kImageImage)->setData(0, Qt::UserRole, process.ProcessIndex);
    node->setExpanded(true);
    process.PatientName = m_patient.PatientName;
    m_patient.Processes.push_back(process);
    // Adding a record may move the list's records, so every view is pointed at its record again.
    RebindViews();
    if (main) {
        // The active view is taken to be the document OpenDocument just opened; it is titled
        // "progress-image" and bound to the new record.
        if (IPlovitanView* view = main->GetActiveView()) {
            if (QMdiSubWindow* frame = main->FindViewWindow(view))
                frame->setWindowTitle(QStringLiteral("%1-%2").arg(name, process.ImagePath));
            view->BindProgress(process.ProcessIndex, FindProgressById(process.ProcessIndex));
        }
    }
}

// --- Image commands -----------------------------------------------------------------------------

void CPatientView::OpenImageNode(CPatientProcess* process) {
    // The record in m_patient with the same index is preferred; the given one is used only when
    // none is found.
    CPatientProcess* record = process ? FindProgressById(process->ProcessIndex) : nullptr;
    if (!record)
        record = process;
    if (!record)
        return;
    const QString image = record->GetImageFilePath();
    // An image outside the patient folder is not opened and gets the same failure message as a
    // failed open.
    if (!IsInsidePatientFolder(m_patient, image) || !theApp.OpenDocument(image)) {
        ShowMessage(ImageOpenFailedText(image));
        return;
    }
    IMainWindow* main = MainFrame();
    IPlovitanView* view = main ? main->GetActiveView() : nullptr;
    if (!view)
        return;
    if (QMdiSubWindow* frame = main->FindViewWindow(view))
        frame->setWindowTitle(QStringLiteral("%1-%2").arg(record->ProcessName, record->ImagePath));
    view->BindProgress(record->ProcessIndex, FindProgressById(record->ProcessIndex));
    const QString points = record->GetPointFilePath();
    // A point file is loaded only when the record names one inside the patient folder.
    if (!points.isEmpty() && IsInsidePatientFolder(m_patient, points))
        view->LoadProgressPointFile(*record, points);
}

void CPatientView::OnOpenImage() {
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return;
    const int index = NodeProcessIndex(node);
    // An image already open is brought to the front rather than opened again.
    if (IPlovitanView* view = FindImageView(index)) {
        MainFrame()->ActivateView(view);
        return;
    }
    if (CPatientProcess* record = FindProgressById(index))
        OpenImageNode(record);
}

void CPatientView::OnSaveImage() {
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return;
    IPlovitanView* view = FindImageView(NodeProcessIndex(node));
    if (!view) {
        theApp.LangMessageBox(QStringLiteral("病人图像窗口没有打开！"),
                              QStringLiteral("Patient image view has not been opened!"));
        return;
    }
    // A result of 1 from SaveView counts as a successful save.
    if (MainFrame()->SaveView(view) == 1)
        theApp.LangNotice({"保存成功！", "Save successful!"});
}

void CPatientView::OnDeleteImage() {
    // The user is asked before the selection is even checked; a no-selection case then quietly
    // returns.
    if (!theApp.LangConfirm(QStringLiteral("删除此病人图像？"), QStringLiteral("Delete this patient image?")))
        return;
    QTreeWidgetItem* node = SelectedNode();
    IMainWindow* main = MainFrame();
    if (!main || !node)
        return;
    const int index = NodeProcessIndex(node);
    CPatientProcess* record = FindProgressById(index);
    if (!record)
        return;
    // The image's views close before its files and record go.
    main->ClosePatientViews(index);
    CPatientDB db;
    if (db.OpenPatientDB(m_patient.DbPath) == 0) {
        db.DeleteProcess(record);
        db.ClosePatientDB();
    }
    // Point and image files are deleted only when they lie inside the patient folder.
    for (const QString& file : {record->GetPointFilePath(), record->GetImageFilePath()})
        if (IsInsidePatientFolder(m_patient, file))
            DeleteFileChecked(file);
    if (!record->SuperimposeDir.isEmpty())
        DeleteFolder(record->SuperimposeDir, m_patient.GetPatientDir());
    auto& list = m_patient.Processes;
    // `record` points into the process list, so its offset is its index: the third record gives 2.
    list.erase(list.begin() + (record - list.data()));
    delete node;
    // Erasing shifts the later records, so views are bound again.
    RebindViews();
}

void CPatientView::OnOpenImageFolder() {
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return;
    if (CPatientProcess* record = FindProgressById(NodeProcessIndex(node));
        record && QFileInfo(record->GetProcessDir()).isDir())
        OpenWithDesktop(record->GetProcessDir());
}

// --- Saving an image view -----------------------------------------------------------------------

int CPatientView::SaveImageView(IPlovitanView* view) {
    // A view without a progress is not saved and returns 0, as a cancelled save form does.
    CPatientProcess* progress = view ? view->GetProgress() : nullptr;
    if (!progress)
        return 0;
    CPatientSaveDlg dlg(progress->GetProcessDir(), progress->GetImageFilePath(), view->GetSaveTime(),
                        view->GetMethodName(), MainFrame() ? MainFrame()->Window() : nullptr);
    // The save form proposes paths in the progress folder and the shot time; tests may replace its
    // modal run.
    const int answer = m_runSaveDialog ? m_runSaveDialog(dlg) : dlg.exec();
    if (answer != QDialog::Accepted)
        return 0;
    image_view_save_target target;
    target.imageSavePath = dlg.m_strImageSavePath;
    target.pointSavePath = dlg.m_strPointSavePath;
    target.shotTime = dlg.m_shotTime;
    // The written image and point files follow the paths and time the user chose in the form.
    const int result = StoreImageView(m_patient, *progress, *view, target);
    // The unsaved mark goes only once the files are written.
    if (!view->IsModified())
        if (IMainWindow* main = MainFrame())
            if (QMdiSubWindow* frame = main->FindViewWindow(view))
                frame->setWindowTitle(CutModifiedMark(frame->windowTitle()));
    return result;
}

void RegisterPatientPane() {
    // Each created pane binds the main window's commands to itself.
    FrameLinks().createPatientPane = [](QWidget* parent) -> QWidget* {
        auto* pane = new CPatientView(parent);
        // The dock lies in the main window, which carries the "New Open" command.
        for (QWidget* w = parent; w; w = w->parentWidget())
            if (auto* main = dynamic_cast<IMainWindow*>(w)) {
                // Only the first main-window ancestor gets the handlers; without one the pane is
                // created without them.
                main->SetCommandHandler(kCommandNewOpen, [pane] { pane->OnOpenPatient(); });
                main->SetCommandHandler(kCommandImportPatient, [pane] { pane->OnImportPatient(); });
                break;
            }
        return pane;
    };
}
