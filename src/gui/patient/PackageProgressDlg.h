// The progress window of a package export or import: appears when the work takes a while, and
// its cancel button stops the zipping or unzipping.
#pragma once

#include "core/patient/PatientPackage.h"

#include <QProgressDialog>

class QWidget;

class CPackageProgressDlg {
public:
    CPackageProgressDlg(QWidget* parent, bool import);
    CPackageProgressDlg(const CPackageProgressDlg&) = delete;
    CPackageProgressDlg& operator=(const CPackageProgressDlg&) = delete;

    QProgressDialog& Dialog() { return m_dialog; }

private:
    bool OnProgress(uint64_t done, uint64_t total);

    QProgressDialog m_dialog;
    CPackageProgressScope m_scope;
};
