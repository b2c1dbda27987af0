// The patient and progress form's logic. Folder and file names come from what the user typed, so
// a name that would leave its parent folder ("/", "." or "..") is refused before anything is made.
#include "core/patient/PatientInfoForm.h"

#include "core/base/AppPaths.h"
#include "core/base/DataNames.h"
#include "core/base/ImageFileCheck.h"
#include "core/base/Lang.h"
#include "core/database/DatabaseMessages.h"
#include "core/database/PatientDB.h"
#include "core/database/SqlTransaction.h"
#include "core/patient/InputText.h"
#include "core/patient/PackageConfig.h"
#include "core/platform/FileHelpers.h"
#include "core/platform/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

const QString kProgressCue = QStringLiteral("Progress name");
const QString kDoctorCue = QStringLiteral("Doctor name");
const QString kClinicCue = QStringLiteral("Organization");

// A name used as one level of a path: no separator, no dot level.
bool IsPlainFolderName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// True, after its message, for a name the program or SQLite keeps for its own entries in the data
// folder: a patient "temp" would be emptied by the next package export, one named like a staging
// folder deleted by the next start, one named like a database journal would stop the start.
bool RefuseReservedName(const QString& name) {
    if (!IsReservedDataName(name))
        return false;
    LangMessageBoxStr(
        QString::fromUtf8("名称“%s”留作Zevra自己的文件使用，请输入其他名称！"),
        QStringLiteral("The name '%s' is kept for Zevra's own files, please input another name!"), name);
    return true;
}

QString CleanAbsolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void ShowFolderFailed(const QString& folder) {
    LangMessageBoxStr(QString::fromUtf8("文件夹 '%s' 创建失败！"),
                      QString::fromUtf8("Folder '%s' was created failed！"), folder);
}

void ShowPatientExists(const QString& folder) {
    LangMessageBoxStr(
        QString::fromUtf8("患者 %s 已经存在，请输入其他患者姓名！"),
        QStringLiteral("Patient %s has already been existed, please input another patient name!"), folder);
}

void ShowRenameFailed(const QString& folder) {
    LangMessageBoxStr(QString::fromUtf8("重命名患者路径 %s 失败！"),
                      QStringLiteral("Rename patient update path %s failed!"), folder);
}

// Longest texts the form takes, in characters. A longer text is refused, never cut: the name
// also names the patient's folder and the progress name its progress folder.
enum CFormField { kNameField, kProgressField, kDoctorField, kClinicField };
struct CFieldLimit {
    CFormField field;
    int maxChars;
    const char* zh;
    const char* en;
};
constexpr CFieldLimit kFieldLimits[] = {
    {kNameField, kMaxDataNameChars, "患者姓名不能超过 %d 个字符！",
     "Patient name can't be longer than %d characters!"},
    {kProgressField, kMaxDataNameChars, "时间点名称不能超过 %d 个字符！",
     "Patient timepoint name can't be longer than %d characters!"},
    {kDoctorField, 128, "医生姓名不能超过 %d 个字符！",
     "Patient doctor name can't be longer than %d characters!"},
    {kClinicField, 128, "机构名称不能超过 %d 个字符！",
     "Organization name can't be longer than %d characters!"},
};

// False after the field's message when the text is longer than its limit.
bool FitsField(CFormField field, const QString& text) {
    for (const CFieldLimit& limit : kFieldLimits) {
        if (limit.field == field && text.size() > limit.maxChars) {
            LangMessageBoxInt(QString::fromUtf8(limit.zh), QString::fromUtf8(limit.en), limit.maxChars);
            return false;
        }
    }
    return true;
}

void ShowDoctorEmpty() {
    LangMessageBox(QString::fromUtf8("医生姓名不能为空"),
                   QStringLiteral("Patient doctor name can't be null"));
}

// Copies through a temporary file beside the target and renames it into place, so the target is
// either the old file or the whole new one.
bool CopyImageInto(const QString& source, const QString& target) {
    if (source.isEmpty() || target.isEmpty())
        return false;
    if (CleanAbsolute(source) == CleanAbsolute(target))
        return true;
    return QFileInfo(source).isFile() && CopyFileChecked(source, target);
}

} // namespace

CPatientInfoForm::CPatientInfoForm(CPatient* patient, int mode)
    : m_pPatient(patient), m_nMode(mode), m_strOldName(patient->PatientName),
      m_strOldDir(patient->GetPatientDir()), m_original(*patient),
      m_shownDate(InitialDate(patient->PatientDate)) {}

const QStringList& CPatientInfoForm::StageNames() {
    static const QStringList names = {QStringLiteral("Initial"),     QStringLiteral("Progress I"),
                                      QStringLiteral("Progress II"), QStringLiteral("Progress III"),
                                      QStringLiteral("Final"),       QStringLiteral("Retention")};
    return names;
}

QDate CPatientInfoForm::InitialBirthday(const QString& stored) {
    const QDate fallback(1993, 3, 19);
    if (stored.size() != 10)
        return fallback;
    bool okYear = false, okMonth = false, okDay = false;
    const QDate date(stored.mid(0, 4).toInt(&okYear), stored.mid(5, 2).toInt(&okMonth),
                     stored.mid(8, 2).toInt(&okDay));
    // The picker covers 1970 to 3000; anything else shows the fallback.
    if (!okYear || !okMonth || !okDay || !date.isValid() || date.year() < 1970 || date.year() > 3000)
        return fallback;
    return date;
}

QDate CPatientInfoForm::InitialDate(const QString& stored) {
    // Dates from the service may come without leading zeros.
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-M-d")}) {
        const QDate date = QDate::fromString(stored.trimmed(), format);
        if (date.isValid() && date.year() >= 1970 && date.year() <= 3000)
            return date;
    }
    return QDate::currentDate();
}

QString CPatientInfoForm::DateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

void CPatientInfoForm::CollectSuggestions(QStringList* progresses, QStringList* doctors,
                                          QStringList* clinics) const {
    const auto addOnce = [](QStringList* list, const QString& text) {
        if (!text.isEmpty() && !list->contains(text))
            list->append(text);
    };
    CPatientDB db;
    if (db.OpenPatientDB(GetPatientDbPath()) == 0) {
        std::vector<CPatient> patients;
        db.SearchPatients(QString(), QString(), QString(), QString(), &patients);
        db.ClosePatientDB();
        for (const CPatient& patient : patients) {
            addOnce(doctors, patient.PatientDoctor);
            addOnce(clinics, patient.PatientClinic);
        }
    }
    for (const CPatientProcess& process : m_pPatient->Processes) {
        addOnce(progresses, process.ProcessName);
        addOnce(doctors, process.DoctorName);
    }
}

void CPatientInfoForm::SetName(const QString& text) {
    m_pPatient->PatientName = text.trimmed();
}

void CPatientInfoForm::SetGender(const QString& code) {
    m_pPatient->PatientGender = code;
}

bool CPatientInfoForm::Accept(const patient_form_input& input, IPatientFormWindows* windows) {
    m_createdFolders.clear();
    m_strCopiedImage.clear();
    m_bRenamed = false;
    CPatient& patient = *m_pPatient;
    if (RefuseTextWithNul(
            {input.name, input.age, input.processName, input.doctorName, input.clinic, input.imagePath}))
        return false;

    patient.PatientName = input.name.trimmed();
    if (patient.PatientName.isEmpty()) {
        LangMessageBox(QString::fromUtf8("患者姓名不能为空！"),
                       QStringLiteral("Patient name can't be null!"));
        return false;
    }
    if (!FitsField(kNameField, patient.PatientName))
        return false;
    const QString newDir = patient.GetPatientDir();
    if ((m_nMode == kNewPatient || newDir != m_strOldDir) && RefuseReservedName(patient.PatientName))
        return false;
    if (m_nMode == kNewPatient) {
        if (PathExists(newDir)) {
            ShowPatientExists(newDir);
            return false;
        }
        if (!IsPlainFolderName(patient.PatientName)) {
            ShowFolderFailed(newDir);
            return false;
        }
    }
    if (m_nMode == kUpdatePatient && newDir != m_strOldDir && !RenamePatientFolder(newDir, windows))
        return false;

    patient.PatientBirthday = DateText(input.birthday);
    patient.PatientAge = input.age;
    // Opening the form and pressing OK must not move a stored date to today.
    if (m_original.PatientDate.isEmpty() || input.date != m_shownDate)
        patient.PatientDate = DateText(input.date);
    if (m_nMode == kNewPatient) {
        patient.PatientDoctor = input.doctorName;
        if (input.doctorName == kDoctorCue) {
            ShowDoctorEmpty();
            return false;
        }
        if (!FitsField(kClinicField, input.clinic))
            return false;
        patient.PatientClinic = input.clinic == kClinicCue ? QString() : input.clinic;
    }
    if (m_nMode == kUpdatePatient)
        return true;
    return AddProgress(input);
}

bool CPatientInfoForm::RenamePatientFolder(const QString& newDir, IPatientFormWindows* windows) {
    if (PathExists(newDir)) {
        ShowPatientExists(newDir);
        return false;
    }
    if (!IsPlainFolderName(m_pPatient->PatientName)) {
        ShowRenameFailed(newDir);
        return false;
    }
    if (!windows || !windows->HasMainWindow())
        return false;
    if (windows->HasOpenViews()) {
        LangMessageBox(QString::fromUtf8("更新患者信息需要先关闭所有患者视图！"),
                       QStringLiteral("Update patient information need close all patient view firstly!"));
        if (!CloseViewsAsStored(windows))
            return false;
    }
    if (!QDir().rename(m_strOldDir, newDir)) {
        ShowRenameFailed(newDir);
        return false;
    }
    m_bRenamed = true;
    for (CPatientProcess& process : m_pPatient->Processes)
        process.PatientName = m_pPatient->PatientName;
    return true;
}

bool CPatientInfoForm::CloseViewsAsStored(IPatientFormWindows* windows) {
    // A view saved on its way out writes into the folder and the rows as they still are: the
    // typed name and gender are not stored yet, so the record goes back to its stored ones
    // meanwhile.
    CPatient& patient = *m_pPatient;
    const QString typedName = patient.PatientName;
    const QString typedGender = patient.PatientGender;
    patient.PatientName = m_original.PatientName;
    patient.PatientGender = m_original.PatientGender;
    const bool closed = windows->CloseAllViews();
    patient.PatientName = typedName;
    patient.PatientGender = typedGender;
    // What the saves stored (point files, the change time) is what Cancel or a failed store
    // bring back.
    m_original.LastTime = patient.LastTime;
    m_original.Processes = patient.Processes;
    return closed;
}

bool CPatientInfoForm::AddProgress(const patient_form_input& input) {
    CPatient& patient = *m_pPatient;
    CPatientProcess process;
    process.PatientID = patient.PatientID;
    process.ProcessType = 0;
    process.ProcessName = input.processName;
    process.DoctorName = input.doctorName;
    process.PatientName = patient.PatientName;
    if (process.ProcessName.isEmpty() || process.ProcessName == kProgressCue) {
        LangMessageBox(QString::fromUtf8("时间点名称不能为空"),
                       QStringLiteral("Patient timepoint name can't be null"));
        return false;
    }
    if (process.DoctorName.isEmpty() || process.DoctorName == kDoctorCue) {
        ShowDoctorEmpty();
        return false;
    }
    if (!FitsField(kProgressField, process.ProcessName) || !FitsField(kDoctorField, process.DoctorName) ||
        RefuseReservedName(process.ProcessName))
        return false;
    if (m_nMode == kAddProgress) {
        const auto same = [&](const CPatientProcess& p) { return p.ProcessName == process.ProcessName; };
        if (std::any_of(patient.Processes.begin(), patient.Processes.end(), same)) {
            LangMessageBoxStr(
                QString::fromUtf8("患者进度 '%s' 已经存在，请输入其他进度名称！"),
                QStringLiteral(
                    "Patient procee '%s' had already been existed, please input another process name!"),
                process.ProcessName);
            return false;
        }
    }
    if (!input.imagePath.isEmpty()) {
        const QString progressDir = process.GetProcessDir();
        if (!IsPlainFolderName(process.ProcessName)) {
            ShowFolderFailed(progressDir);
            return false;
        }
        // Refused before anything is made; a missing file is the copy's failure, reported below.
        if (QFileInfo::exists(input.imagePath)) {
            if (const QString refused = ImageImportRefusedText(input.imagePath); !refused.isEmpty()) {
                ShowMessage(refused);
                return false;
            }
        }
        if (!CreateFolderOnce(patient.GetPatientDir()) || !CreateFolderOnce(progressDir) ||
            !CreateFolderOnce(patient.GetSuperimposeDir())) {
            RemoveCreated();
            return false;
        }
        const QString fileName = QFileInfo(input.imagePath).fileName();
        const QString target = progressDir + QLatin1Char('/') + fileName;
        const bool targetExisted = PathExists(target);
        if (!CopyImageInto(input.imagePath, target)) {
            RemoveCreated();
            LangMessageBoxStr(QString::fromUtf8("复制文件 %s 失败！请更改导入路径！"),
                              QStringLiteral("Copy file %s failed! Please change import path!"),
                              input.imagePath);
            return false;
        }
        if (!targetExisted)
            m_strCopiedImage = target;
        process.ImagePath = fileName;
    }
    if (process.ImagePath.isEmpty()) {
        LangMessageBox(
            QString::fromUtf8("此进度的患者图像为空，请先导入患者图像！"),
            QStringLiteral("Patient image in this process is null, please import patient image firstly!"));
        return false;
    }
    patient.Processes.push_back(process);
    return true;
}

bool CPatientInfoForm::CreateFolderOnce(const QString& folder) {
    const bool existed = QFileInfo(folder).isDir();
    if (!CreateFolder(folder))
        return false;
    if (!existed)
        m_createdFolders.push_back(folder);
    return true;
}

void CPatientInfoForm::RemoveCreated() {
    if (!m_strCopiedImage.isEmpty())
        QFile::remove(m_strCopiedImage);
    m_strCopiedImage.clear();
    const QString root = GetUserDataFolder();
    for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it)
        DeleteFolder(*it, root);
    m_createdFolders.clear();
}

void CPatientInfoForm::Cancel() {
    *m_pPatient = m_original;
}

int CPatientInfoForm::Store(CPatientDB& db) {
    CPatient& patient = *m_pPatient;
    bool stored = false;
    if (m_nMode == kNewPatient) {
        stored = db.InsertPatient(&patient) == 0;
    } else if (m_nMode == kAddProgress) {
        stored =
            !patient.Processes.empty() && db.InsertProcess(patient.PatientID, &patient.Processes.back()) == 0;
    } else {
        // The patient row and its progress rows change together or not at all.
        CSqlTransaction transaction(db);
        if (!transaction.Begin()) {
            db.ReportFailure(DbMsg::kUpdatePatient);
        } else {
            stored = db.UpdatePatient(&patient) == 1;
            for (const CPatientProcess& process : patient.Processes)
                stored = stored && db.UpdateProcess(&process) == 1;
            if (stored && !transaction.Commit()) {
                db.ReportFailure(DbMsg::kUpdatePatient);
                stored = false;
            }
        }
    }
    if (!stored) {
        Revert();
        return -1;
    }
    m_createdFolders.clear();
    m_strCopiedImage.clear();
    m_bRenamed = false;
    m_original = patient;
    m_strOldName = patient.PatientName;
    m_strOldDir = patient.GetPatientDir();
    return 0;
}

void CPatientInfoForm::Revert() {
    RemoveCreated();
    // The rows still name the old folder: give it its name back.
    if (m_bRenamed)
        QDir().rename(m_pPatient->GetPatientDir(), m_strOldDir);
    m_bRenamed = false;
    *m_pPatient = m_original;
}
