// What the patient and progress form decides and does, apart from its widgets: the start values,
// the checks of OK with their messages, the patient and progress folders, the copy of the progress
// image, and the database writes its callers make afterwards. A failed step leaves the disk, the
// rows and the caller's record as they were before it.
#pragma once

#include "core/database/Patient.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class CPatientDB;

// What the form's controls hold when OK is pressed.
struct patient_form_input {
    QString name; // text of the name edit, untrimmed
    QDate birthday;
    QString age; // text of the age edit
    QDate date;  // examination date
    QString processName;
    QString doctorName;
    QString clinic;
    QString imagePath; // chosen image, empty when none
};

// What the update of a renamed patient needs of the main window.
class IPatientFormWindows {
public:
    virtual ~IPatientFormWindows() = default;
    virtual bool HasMainWindow() const = 0;
    virtual bool HasOpenViews() const = 0;
    // False when a view stayed open (the user cancelled its save question).
    virtual bool CloseAllViews() = 0;
};

class CPatientInfoForm {
public:
    enum Mode { kNewPatient = 0, kAddProgress = 1, kUpdatePatient = 2 };

    // The record must outlive the form. The record as it is now is what Cancel and a failed
    // store bring back.
    CPatientInfoForm(CPatient* patient, int mode);

    static const QStringList& StageNames();
    // The birthday shown first: the stored "yyyy-mm-dd" when it is one, else 1993-03-19.
    static QDate InitialBirthday(const QString& stored);
    // The examination date shown first: the stored one when it reads as a date, else today.
    static QDate InitialDate(const QString& stored);
    const QDate& GetShownDate() const { return m_shownDate; }
    // "%Y-%m-%d".
    static QString DateText(const QDate& date);
    // Doctor and organisation names of every patient of the application's database, then the
    // record's own progress and doctor names, each once, in the order found.
    void CollectSuggestions(QStringList* progresses, QStringList* doctors, QStringList* clinics) const;

    int GetMode() const { return m_nMode; }
    CPatient& GetPatient() const { return *m_pPatient; }
    const QString& GetOldName() const { return m_strOldName; }
    const QString& GetOldDir() const { return m_strOldDir; }

    // The name edit changed: the record takes the trimmed text.
    void SetName(const QString& text);
    void SetGender(const QString& code);

    // The checks and actions of OK. True when the form may close with OK; false after the
    // message of the failing check, with nothing of that attempt left on disk.
    bool Accept(const patient_form_input& input, IPatientFormWindows* windows);
    // Cancel: the record takes back the values it had when the form opened.
    void Cancel();
    // Takes back an accepted form that is not going to be stored (its caller could not go on):
    // the folders and image it made go, a renamed folder gets its old name back, and the record
    // its values from before OK.
    void Revert();

    // What the caller stores after OK, on its open database: the new patient with its progress,
    // the new progress, or the patient row with every progress row. 0 when stored; -1 after the
    // database's message, with the rows, the record and the folders put back as before OK.
    int Store(CPatientDB& db);

private:
    bool RenamePatientFolder(const QString& newDir, IPatientFormWindows* windows);
    // Closes the views while the record carries its stored name, so that a view saved on the
    // way goes into its own progress folder; false when one stayed open.
    bool CloseViewsAsStored(IPatientFormWindows* windows);
    bool AddProgress(const patient_form_input& input);
    bool CreateFolderOnce(const QString& folder);
    void RemoveCreated();

    CPatient* m_pPatient;
    int m_nMode;
    QString m_strOldName;
    QString m_strOldDir;
    CPatient m_original;
    // What the last successful Accept made, undone when storing fails.
    std::vector<QString> m_createdFolders;
    QString m_strCopiedImage;
    bool m_bRenamed = false;
    // The examination date the form opened with; the stored text stays unless another is picked.
    QDate m_shownDate;
};
