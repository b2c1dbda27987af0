// Requests that list, store and compare the account's patients and progresses on the cloud
// service. 0 on success, -1 with a message in `error`, -10 when a list query finds nothing.
#pragma once

#include <QString>

#include <vector>

// One row of a cloud patient list.
struct cloud_patient_info {
    int status = 0;
    QString name;
    QString gender;
    QString birth;
    QString doctor;
    QString clinic;
    QString backup_time;
    QString patient_date;
};

// The fields of a local patient record that the requests send (named as the record's fields).
struct cloud_patient_record {
    QString PatientName;
    QString PatientGender;
    QString PatientBirthday;
    QString PatientDate;
    QString PatientDoctor;
    QString PatientClinic;
    QString LastTime;
};

// One progress as sent and received. ImageFilePath and PointFilePath are the full local paths of
// its files: a file name is sent only when its file exists. Received rows leave them empty.
struct cloud_process_record {
    int ProcessType = 0;
    int ProcessIndex = 0;
    QString ProcessName;
    QString ImagePath;
    QString PtPath;
    QString DoctorName;
    QString ImageFilePath;
    QString PointFilePath;
};

constexpr int kCloudNothingFound = -10;

// One page of the account's patients, filtered by the filter's name (exact for top 1, else a
// search) and doctor when those are not empty. Rows are appended. A row whose name can't be a
// folder name is left out with a message.
int CloudQueryPatients(const cloud_patient_record* filter, std::vector<cloud_patient_info>& rows, int& total,
                       int skip, int top, QString& error);
int CloudUploadPatient(const cloud_patient_record& patient, QString& error);
// One row per name, in the reply's order, with the status and backup time.
int CloudQueryPatientStatus(std::vector<QString> names, std::vector<cloud_patient_info>& rows, int& total,
                            QString& error);
// The progresses of one cloud patient, appended. A progress whose name or file names can't be
// folder or file names is left out with a message.
int CloudQueryProcesses(QString patientName, std::vector<cloud_process_record>& processes, int& total,
                        QString& error);
int CloudUploadProcess(const cloud_patient_record& patient, const cloud_process_record& process,
                       QString& error);
