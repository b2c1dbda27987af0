// The progress window of the cloud transfers: a wait cursor and a progress dialog with a Cancel
// button; while it lives, the file transfers of the thread stop when the user cancels, and the
// warnings of the transfers wait until the window has closed.
#pragma once

#include "core/cloud/CloudFile.h"

#include <QString>

#include <memory>

class CHeldMessages;
class QProgressDialog;
class QWidget;

class CCloudTransferProgress {
public:
    CCloudTransferProgress(QWidget* parent, const QString& text, int steps);
    ~CCloudTransferProgress();
    CCloudTransferProgress(const CCloudTransferProgress&) = delete;
    CCloudTransferProgress& operator=(const CCloudTransferProgress&) = delete;

    // One step done; false once the user cancelled.
    bool Step(const QString& text);
    bool Cancelled();

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    std::unique_ptr<CCloudTransferWatch> m_watch;
    std::unique_ptr<CHeldMessages> m_held;
    int m_done = 0;
};
