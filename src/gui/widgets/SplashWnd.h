// The splash window: one picture, centred, with rounded corners, shown while the program starts.
// It goes after its time or at the first key or mouse-button press anywhere in the program, which
// it swallows. At most one exists; it deletes itself.
#pragma once

#include <QImage>
#include <QWidget>

class CSplashWnd : public QWidget {
    Q_OBJECT

public:
    ~CSplashWnd() override;

    // Whether ShowSplash may show a splash at all (off until set).
    static void SetEnabled(bool enabled);
    // Shows the picture of `bitmapId` for `milliseconds` over `parent`; TRUE when it is on screen.
    static bool ShowSplash(int milliseconds, int bitmapId, QWidget* parent);
    // TRUE when the event hid the splash and is to be dropped.
    static bool FilterMessage(QEvent* event);
    // The splash on screen, or null.
    static CSplashWnd* Current();

    void HideSplash();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    explicit CSplashWnd(QWidget* parent);
    bool OnCreate();

    QImage m_bitmap;
    QObject* m_filter = nullptr; // the application-wide event filter while the splash is up
};
