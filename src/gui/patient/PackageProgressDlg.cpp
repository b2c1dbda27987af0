// The progress window of package exports and imports.
#include "gui/patient/PackageProgressDlg.h"

#include "core/app/PlovitanApp.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

CPackageProgressDlg::CPackageProgressDlg(QWidget* parent, bool import)
    : m_dialog(import ? theApp.LangText(QStringLiteral("正在导入……"), QStringLiteral("Importing..."))
                      : theApp.LangText(QStringLiteral("正在导出……"), QStringLiteral("Exporting...")),
               theApp.LangText(QStringLiteral("取消"), QStringLiteral("Cancel")), 0, 0, parent),
      m_scope([this](uint64_t done, uint64_t total) { return OnProgress(done, total); }) {
    m_dialog.setWindowModality(Qt::WindowModal);
    // Short work shows no window at all; a finished extraction closes it before any question.
    m_dialog.setMinimumDuration(500);
}

bool CPackageProgressDlg::OnProgress(uint64_t done, uint64_t total) {
    constexpr uint64_t kLargest = std::numeric_limits<int>::max();
    // An unknown total (zipping) shows a busy bar.
    m_dialog.setMaximum(static_cast<int>(std::min(total, kLargest)));
    m_dialog.setValue(total == 0 ? 0 : static_cast<int>(std::min(done, kLargest)));
    QCoreApplication::processEvents();
    return !m_dialog.wasCanceled();
}
