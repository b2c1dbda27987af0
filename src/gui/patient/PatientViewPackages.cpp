// The pane's package commands: a patient or a progress exported to a package file, and packages
// imported into the open patient or as a new open patient.
#include "gui/patient/PatientView.h"

#include "core/app/PlovitanApp.h"
#include "core/patient/PatientPackage.h"
#include "core/patient/PatientReload.h"
#include "core/view/IPlovitanView.h"
#include "gui/patient/ImportConfirmDlg.h"
#include "gui/patient/PackageProgressDlg.h"
#include "gui/shell/IMainWindow.h"

#include <QFileDialog>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Closes every view (all are of the open patient), each modified one asking to save; false when
// one stays open.
bool CloseEveryView() {
    IMainWindow* main = MainWindow();
    return !main || main->CloseAllViews();
}

} // namespace

QString CPatientView::PickPackage(bool save, const QString& extension) {
    if (m_packagePicker)
        return m_packagePicker(save, extension);
    QFileDialog dialog(this, save ? QStringLiteral("Export") : QStringLiteral("Import"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Zevra(*.%1)").arg(extension));
    dialog.setDefaultSuffix(extension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool CPatientView::AskToSaveViews(const QString& progressName) {
    IMainWindow* main = MainFrame();
    if (!main)
        return true;
    const auto ofExport = [&](IPlovitanView* view) {
        // The superimposition's files lie in the patient folder too.
        if (view->GetViewKind() == 1)
            return progressName.isEmpty();
        const CPatientProcess* progress = view->GetProgress();
        const bool ofPatient = std::any_of(m_patient.Processes.begin(), m_patient.Processes.end(),
                                           [&](const CPatientProcess& p) { return &p == progress; });
        return ofPatient && (progressName.isEmpty() || progress->ProcessName == progressName);
    };
    // A save may change the list of views (it refreshes the superimposition): walk a copy.
    const std::vector<IPlovitanView*> views = main->Views();
    for (IPlovitanView* view : views) {
        const auto& now = main->Views();
        if (std::find(now.begin(), now.end(), view) == now.end() || !view->IsModified() || !ofExport(view))
            continue;
        if (!main->AskToSaveView(view))
            return false;
    }
    return true;
}

void CPatientView::OnExportPatient() {
    if (!HasOpenPatient())
        return;
    // A package holds the files as saved: unsaved landmarks are asked about first.
    if (!AskToSaveViews(QString()))
        return;
    const QString path = PickPackage(true, QStringLiteral("qmv"));
    if (path.isEmpty())
        return;
    CPackageProgressDlg progress(this, false);
    ExportPatientPackage(m_patient, path);
}

void CPatientView::OnExportPatientProgress() {
    QTreeWidgetItem* node = m_wndTree->currentItem();
    if (!node || NodeDepth(node) != 2)
        return;
    if (!AskToSaveViews(node->text(0)))
        return;
    const QString path = PickPackage(true, QStringLiteral("qmr"));
    if (path.isEmpty())
        return;
    CPackageProgressDlg progress(this, false);
    ExportProgressPackage(m_patient, node->text(0), path);
}

void CPatientView::OnImportPatientProgress() {
    if (!HasOpenPatient())
        return;
    const QString path = PickPackage(false, QStringLiteral("qmr"));
    if (path.isEmpty())
        return;
    CPackageProgressDlg progress(this, true);
    // A Cover replaces files that open views show: they close first, as for a patient import.
    if (!ImportPatientProgress(
            m_patient, path, m_importConfirm ? m_importConfirm : MakeImportConfirmStep(this), CloseEveryView))
        return;
    ReloadPatientRecord(m_patient);
    RebindViews();
    FillPatientTree();
}

void CPatientView::OnImportPatient() {
    // Nothing changes before a package was chosen and checked; the open patient's views close
    // (each may ask to save, and a Cancel stops the import) before the import writes anything.
    const QString path = PickPackage(false, QStringLiteral("qmv"));
    if (path.isEmpty())
        return;
    CPatient imported;
    CPackageProgressDlg progress(this, true);
    if (!ImportPatient(path, m_importConfirm ? m_importConfirm : MakeImportConfirmStep(this), imported,
                       CloseEveryView))
        return;
    m_patient = imported;
    ReloadPatientRecord(m_patient);
    RebindViews();
    FillPatientTree();
}
