#include "gui/cloud/CloudTransferProgress.h"

#include "core/app/PlovitanApp.h"
#include "core/platform/Messages.h"

#include <QApplication>
#include <QProgressDialog>
#include <QStringList>

// While the progress window is up, warnings and notices wait for it to close: a box opened under
// the window-modal progress window could not be answered, and the transfer would stall. Questions
// go through at once, since the transfer needs their answer.
class CHeldMessages : public IMessageSink {
public:
    CHeldMessages() : m_previous(GetMessageSink()) { SetMessageSink(this); }
    ~CHeldMessages() override { SetMessageSink(m_previous); }
    CHeldMessages(const CHeldMessages&) = delete;
    CHeldMessages& operator=(const CHeldMessages&) = delete;

    void Show(const QString& text) override { m_warnings << text; }
    void Notify(const QString& text) override { m_notices << text; }
    bool Confirm(const QString& text) override { return m_previous->Confirm(text); }
    CYesNoCancel AskYesNoCancel(const QString& text) override { return m_previous->AskYesNoCancel(text); }

    // Gives back the sink it replaced and shows what waited, one box for each kind.
    void Release() {
        SetMessageSink(m_previous);
        if (!m_warnings.isEmpty())
            m_previous->Show(m_warnings.join(QLatin1Char('\n')));
        if (!m_notices.isEmpty())
            m_previous->Notify(m_notices.join(QLatin1Char('\n')));
        m_warnings.clear();
        m_notices.clear();
    }

private:
    IMessageSink* m_previous;
    QStringList m_warnings;
    QStringList m_notices;
};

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
    m_held = std::make_unique<CHeldMessages>();
    // Asked about once a second during each file transfer: keeps the window live and the Cancel
    // button working while the transfer blocks.
    m_watch = std::make_unique<CCloudTransferWatch>([this] {
        QApplication::processEvents();
        return !m_dialog->wasCanceled();
    });
}

CCloudTransferProgress::~CCloudTransferProgress() {
    m_watch.reset();
    m_dialog.reset();
    QApplication::restoreOverrideCursor();
    m_held->Release();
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
