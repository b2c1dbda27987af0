#include "gui/cloud/CloudTransferProgress.h"

#include "core/app/PlovitanApp.h"

#include <QApplication>
#include <QProgressDialog>

CCloudTransferProgress::CCloudTransferProgress(QWidget* parent, const QString& text, int steps)
    : m_dialog(std::make_unique<QProgressDialog>(
          text, theApp.LangText(QString::fromUtf8("取消"), QStringLiteral("Cancel")), 0, std::max(steps, 0),
          parent)) {
    m_dialog->setObjectName(QStringLiteral("CloudTransferProgress"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Asked about once a second during each file transfer: keeps the window live and the Cancel
    // button working while the transfer blocks.
    m_watch = std::make_unique<CCloudTransferWatch>([this] {
        QApplication::processEvents();
        return !m_dialog->wasCanceled();
    });
}

CCloudTransferProgress::~CCloudTransferProgress() {
    m_watch.reset();
    QApplication::restoreOverrideCursor();
}

bool CCloudTransferProgress::Step(const QString& text) {
    if (!text.isEmpty())
        m_dialog->setLabelText(text);
    if (m_dialog->maximum() > 0)
        m_dialog->setValue(std::min(++m_done, m_dialog->maximum()));
    QApplication::processEvents();
    return !Cancelled();
}

bool CCloudTransferProgress::Cancelled() {
    return m_watch->Stopped();
}
