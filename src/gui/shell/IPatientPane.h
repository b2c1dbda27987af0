// What the main window needs of the docking patient pane: the open patient, saving an image view
// and emptying its tree. The pane implements it on the widget it puts into the main window's dock.
#pragma once

class CPatient;
class IPlovitanView;

class IPatientPane {
public:
    virtual ~IPatientPane() = default;

    // The open patient record (an empty record when no patient is open).
    virtual CPatient& GetPatient() = 0;
    virtual bool HasOpenPatient() const = 0;
    // Saves an image view: save dialog, image and point file, database, title mark. 1 saved,
    // 0 nothing saved, -1 the database update failed.
    virtual int SaveImageView(IPlovitanView* view) = 0;
    // Empties the tree down to its root node.
    virtual void RefreshTree() = 0;
    // Builds the tree from the open patient record (after a caller replaced it).
    virtual void FillPatientTree() = 0;
};
