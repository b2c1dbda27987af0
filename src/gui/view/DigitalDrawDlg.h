// The landmark window that accompanies a view while its landmarks are placed: the landmarks the
// method asks for in the view's mode, ticked once placed, the next one selected with its meaning
// and its place on two reference pictures, the magnifier and the buttons that end digitizing.
#pragma once

#include "core/tracing/ZevraPoint.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>

class CCephEngine;
class CMyMFCButton;
class CPictureFrame;
class CPlovitanView;
class QComboBox;
class QLabel;
class QListWidget;

class CDigitalDrawDlg : public QDialog {
    Q_OBJECT

public:
    // Control ids of the pictures and of the description.
    static constexpr int kLeftPicture = 1004;
    static constexpr int kRightPicture = 1005;
    static constexpr int kMagnifier = 1003;
    static constexpr int kDescription = 1055;

    explicit CDigitalDrawDlg(QWidget* owner = nullptr);
    ~CDigitalDrawDlg() override;

    // Sets the controls up and places the window at the right edge of the main window.
    bool OnInitDialog();
    // Rebuilds the list for the main window's active view.
    void FillPointList();
    void DrawReferencePicture(int controlId, int bitmapId, CZevraPoint marker, bool hasMarker);
    // Both reference pictures with the marker of the landmark of that key.
    void ShowLandmarkPictures(const QString& key);
    void ClearControlArea(int controlId);
    // What every repaint of the window does, run just after the paint: re-ticks and re-selects
    // from the tracing and redraws the pictures.
    void OnPaint();
    void OnSelchangeZoomScale();
    // " OK " and "Exit": edit mode ends, the results are computed and the window closes.
    void OnEditFinished();

    // The view whose window this is; the window forgets itself there when it goes first.
    void SetOwnerView(CPlovitanView* view) { m_pOwnerView = view; }

    QStringList ItemKeys() const;
    void SetItemChecked(int item, bool checked);
    bool IsItemChecked(int item) const;
    void SelectItem(int item);
    int SelectedItem() const;
    void SetDescription(const QString& text);
    QString Description() const;
    CPictureFrame* PictureControl(int controlId) const;

    QListWidget* m_pointList = nullptr; // 1008
    CPictureFrame* m_leftPicture = nullptr;
    CPictureFrame* m_rightPicture = nullptr;
    CPictureFrame* m_magnifier = nullptr;
    QLabel* m_description = nullptr;
    QComboBox* m_zoomCombo = nullptr;     // 1193
    CMyMFCButton* m_okButton = nullptr;   // 1145
    CMyMFCButton* m_exitButton = nullptr; // 1146
    QString m_zoomText = QStringLiteral("x2");
    int m_magnifierFactor = 2; // 1 to 6
    QPoint m_lastMagnifierPos; // client point of the view

protected:
    void paintEvent(QPaintEvent* event) override;
    // Mouse input on the list and every key press are swallowed: the list only shows, and Enter or
    // Escape never close the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CPlovitanView* ActiveView() const;

    CCephEngine* m_pEngine = nullptr; // not owned
    QPointer<CPlovitanView> m_pOwnerView;
    std::map<int, QImage> m_bitmaps; // reference pictures by resource id
    bool m_refreshPending = false;   // a repaint's refresh of the list is queued
};
