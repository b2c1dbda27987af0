// The progress window of a package export or import: appears when the work takes a while, and
// its cancel button stops the zipping or unzipping.
#pragma once

#include "core/patient/PatientPackage.h"

#include <QElapsedTimer>
#include <QProgressDialog>

class QWidget;

class CPackageProgressDlg {
public:
    CPackageProgressDlg(QWidget* parent, bool import);
    ~CPackageProgressDlg();
    CPackageProgressDlg(const CPackageProgressDlg&) = delete;
    CPackageProgressDlg& operator=(const CPackageProgressDlg&) = delete;

    QProgressDialog& Dialog() { return m_dialog; }

private:
    bool OnProgress(uint64_t done, uint64_t total);

    static constexpr qint64 kShowAfterMs = 500;

    QProgressDialog m_dialog;
    QElapsedTimer m_started;
    CPackageProgressScope m_scope;
};
