// The window of one document in the main window: it holds the image document and shows its view.
// Closing it asks to save a modified view and stays open when the user cancels; activating it
// moves the floating tool windows, the ribbon's brightness and contrast sliders and the view
// toolbar over to its view.
#pragma once

#include <QMdiSubWindow>

#include <memory>

class CPlovitanDoc;
class IPlovitanView;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT

public:
    explicit CChildFrame(std::unique_ptr<CPlovitanDoc> document, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CPlovitanDoc* GetDocument() const { return m_document.get(); }
    // The view widget; it implements IPlovitanView.
    void SetView(QWidget* view);
    IPlovitanView* GetView() const;

    // Asks to save a modified view (Yes, No or Cancel), then closes. False when the window stays
    // open: Cancel, or a save that did not happen.
    bool OnClose();
    void OnChildActivate();
    // True when the window may close: nothing to save, No, or Yes and the save happened.
    bool AskToSave();
    // The caption without its unsaved mark, as the questions about the window name it.
    QString DocumentTitle() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<CPlovitanDoc> m_document;
};
