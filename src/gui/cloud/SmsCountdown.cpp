// The SMS button's countdown.
#include "gui/cloud/SmsCountdown.h"

#include "core/platform/Format.h"

#include <QPushButton>
#include <QTimer>

CSmsCountdown::CSmsCountdown(QPushButton* button, QObject* parent)
    : QObject(parent), m_button(button), m_timer(new QTimer(this)) {
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &CSmsCountdown::OnTimer);
}

void CSmsCountdown::Start() {
    m_nCounter = kSeconds;
    m_bRunning = true;
    m_timer->start();
}

void CSmsCountdown::Stop() {
    m_timer->stop();
    m_bRunning = false;
}

// Each tick shows the count and then lowers it, so after Start the button reads 60 down to 1 over
// sixty ticks; the sixty-first tick finds the count at 0, makes the button usable with "Send
// again" and stops the timer.
void CSmsCountdown::OnTimer() {
    if (m_nCounter > 0) {
        m_button->setEnabled(false);
        m_button->setText(FormatText(QStringLiteral("%2d s"), {Arg(m_nCounter)}));
        --m_nCounter;
        return;
    }
    m_button->setText(QStringLiteral("Send again"));
    m_button->setEnabled(true);
    Stop();
}
