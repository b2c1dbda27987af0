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
    // The window shows only while work reports progress after the first half second, and hides
    // when the entries are all done: its own show timer would put it up later, over the message
    // or question that follows the work.
    m_dialog.setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog.reset();
    m_started.start();
}

CPackageProgressDlg::~CPackageProgressDlg() {
    m_dialog.reset();
}

bool CPackageProgressDlg::OnProgress(uint64_t done, uint64_t total) {
    constexpr uint64_t kLargest = std::numeric_limits<int>::max();
    // An unknown total (zipping) shows a busy bar.
    if (total > 0 && done >= total) {
        m_dialog.reset();
        return true;
    }
    m_dialog.setMaximum(static_cast<int>(std::min(total, kLargest)));
    m_dialog.setValue(total == 0 ? 0 : static_cast<int>(std::min(done, kLargest)));
    if (!m_dialog.isVisible() && m_started.elapsed() >= kShowAfterMs)
        m_dialog.show();
    QCoreApplication::processEvents();
    return !m_dialog.wasCanceled();
}
