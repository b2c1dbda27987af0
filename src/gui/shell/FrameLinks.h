// How the main window reaches the parts of the program that are built apart from it: the
// digitizing view, the patient pane and the dialogs it runs. The program's start registers them;
// a link left unset leaves its step out.
#pragma once

#include <QRect>
#include <QString>

#include <functional>

class CPlovitanDoc;
class IPlovitanView;
class QWidget;

struct CFrameLinks {
    // The view of a new document window, a widget that implements IPlovitanView.
    std::function<QWidget*(CPlovitanDoc* document, QWidget* parent)> createView;
    // The content of the patient dock, a widget that implements IPatientPane; null is a failure.
    std::function<QWidget*(QWidget* parent)> createPatientPane;
    // The sign-in dialog, run modally; true when the user signed in.
    std::function<bool()> runSignIn;
    // The account panel the Login element shows while signed in, made once; `anchor` gives the
    // element's rectangle in screen pixels. Null is a failure.
    std::function<QWidget*(std::function<QRect()> anchor, QWidget* parent)> createUserPanel;
    // The patient browser, run modally.
    std::function<void()> runPatientBrowser;
    // The measurement result dialog, run modally: on the view's results, or (null) on every
    // progress of the open patient.
    std::function<void(IPlovitanView* view)> runResultDialog;
    // Asks for a head photo to merge, starting in `folder`; empty when cancelled. Unset: a file
    // dialog.
    std::function<QString(const QString& folder)> pickHeadPhoto;
};

CFrameLinks& FrameLinks();
