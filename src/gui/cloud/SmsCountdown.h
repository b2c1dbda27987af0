// The 60-second lock of an SMS button after a code was sent: each second the button shows the
// seconds left, then "Send again" and is usable once more. The registration and password-reset
// dialogs each own one.
#pragma once

#include <QObject>

class QPushButton;
class QTimer;

class CSmsCountdown : public QObject {
    Q_OBJECT
public:
    static constexpr int kSeconds = 60;
    static constexpr int kTickMs = 1000;

    CSmsCountdown(QPushButton* button, QObject* parent);

    // Starts from 60; the button keeps its text and state until the first tick.
    void Start();
    void Stop();
    bool IsRunning() const { return m_bRunning; }
    int Counter() const { return m_nCounter; }

public slots:
    // One tick: "%2d s" on a disabled button while seconds are left, else "Send again".
    void OnTimer();

private:
    QPushButton* m_button;
    QTimer* m_timer;
    int m_nCounter = kSeconds;
    bool m_bRunning = false;
};
