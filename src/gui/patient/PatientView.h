// The docking patient pane: the open patient as a tree (patient, progresses, images) under a
// one-button toolbar, with the context-menu commands that work on that patient and the save of an
// image view into its progress folder. It owns the open patient record.
#pragma once

#include "core/database/Patient.h"
#include "core/patient/PackageImport.h"
#include "gui/shell/IPatientPane.h"

#include <QWidget>

#include <functional>

class IMainWindow;
class CPatientInfoDlg;
class CPatientSaveDlg;
class QMenu;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

class CPatientView : public QWidget, public IPatientPane {
    Q_OBJECT

public:
    // Context menus by node depth.
    enum { kMenuPatient = 174, kMenuResourceManager = 202, kMenuProgress = 203, kMenuImage = 204 };

    explicit CPatientView(QWidget* parent = nullptr);

    // --- IPatientPane ---
    CPatient& GetPatient() override { return m_patient; }
    bool HasOpenPatient() const override;
    int SaveImageView(IPlovitanView* view) override;
    void RefreshTree() override;

    void FillPatientTree() override;
    void InsertRootNode();
    CPatientProcess* FindProgressById(int processIndex);
    void OpenImageNode(CPatientProcess* process);

    QTreeWidget* GetTree() const { return m_wndTree; }
    QTreeWidgetItem* GetRootNode() const { return m_hRoot; }
    // Ancestors of the node: 0 root, 1 patient, 2 progress, 3 image.
    static int NodeDepth(const QTreeWidgetItem* item);
    // The context menu of a node depth, owned by the caller; null for a deeper node.
    QMenu* MakeContextMenu(int depth);
    // The open image view of that progress, skipping views without an image.
    IPlovitanView* FindImageView(int processIndex) const;

    // Replaceable by tests: the image file picker (start folder; empty when cancelled) and the
    // modal runs of the save and patient forms.
    std::function<QString(const QString& folder)> m_imagePicker;
    std::function<int(CPatientSaveDlg&)> m_runSaveDialog;
    std::function<int(CPatientInfoDlg&)> m_runInfoDialog;
    // The package file dialog: `save` for an export; `extension` "qmv" (patient) or "qmr"
    // (progress); empty when cancelled. The name-clash question of the imports.
    std::function<QString(bool save, const QString& extension)> m_packagePicker;
    ImportConfirmStep m_importConfirm;

public slots:
    void OnOpenPatient();
    void OnClosePatient();
    void OnAddPatientProgress();
    void OnUpdatePatientInfo();
    void OnOpenPatientFolder();
    void OnDeletePatientProgress();
    void OnImportImage();
    void OnOpenImage();
    void OnSaveImage();
    void OnDeleteImage();
    void OnOpenImageFolder();
    // The open view of the selected image, brought to the front, imports or clears its points.
    void OnImportPoint();
    void OnClearPoint();
    // Whether the view holds points: its last point set has a contour (Import Point is for a view
    // without, Clear Point with).
    static bool HasPointSet(IPlovitanView& view);
    void OnClearSuperimpositionData();
    void OnExportPatient();
    void OnExportPatientProgress();
    void OnImportPatientProgress();
    void OnImportPatient();

private:
    void OnContextMenu(const QPoint& pos);
    void OnDoubleClick(QTreeWidgetItem* item);
    void RunInfoDialog(int mode);
    // Points every open view at its record again after the progress list changed (a removed
    // record leaves the view without one).
    void RebindViews();
    QTreeWidgetItem* SelectedNode() const;
    static IMainWindow* MainFrame();
    QString PickPackage(bool save, const QString& extension);
    // Before an export: each modified view of the open patient (of that progress name, when not
    // empty) asks to save as closing it does. False when the user cancelled or a save failed.
    bool AskToSaveViews(const QString& progressName);

    QTreeWidget* m_wndTree = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QTreeWidgetItem* m_hRoot = nullptr;
    CPatient m_patient;
};

// Puts the pane into the main window's dock and routes the main window's "New Open" to it.
void RegisterPatientPane();
