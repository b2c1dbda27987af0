#include "gui/view/ProcessCompareDlg.h"

#include "gui/view/PlovitanView.h"

CProcessCompareDLg::CProcessCompareDLg(const CPatient& patient, CPlovitanView* view, QWidget* parent)
    : QDialog(parent), m_patient(patient), m_pView(view) {}

CProcessCompareDLg::~CProcessCompareDLg() = default;

bool CProcessCompareDLg::Create() {
    return m_pView != nullptr;
}

bool CProcessCompareDLg::RefreshLayerList() {
    return m_pView != nullptr;
}
