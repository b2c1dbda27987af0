// The messages of the database operations, each a (Chinese, English) pair; "%s" takes the
// database's error text.
#pragma once

#include "core/base/LangText.h"

using CDbMessage = CLangText;

namespace DbMsg {

// OpenPatientDB pairs these three with the AppConfigure, PatientName and PatientProcess create
// statements by array position, so the message shown names the table whose creation failed;
// reordering either array would mislabel failures.
inline constexpr CDbMessage kCreateConfigTable{"配置数据库创建失败！错误代码：%s",
                                               "Configure database was created failed! Error code: %s"};
inline constexpr CDbMessage kCreatePatientTable{"患者数据库创建失败！错误代码：%s",
                                                "Patinet database was created failed! Error code: %s"};
inline constexpr CDbMessage kCreateProcessTable{
    "患者进度数据库创建失败！错误代码：%s", "Patinet progress database was created failed! Error code: %s"};
// OpenMeasureDB pairs these two with the MeasureMethod and MeasureSample create statements by
// position in the same way.
inline constexpr CDbMessage kCreateMethodTable{"创建测量方法表失败！错误代码：%s",
                                               "Create measurement method table failed! Error code: %s"};
inline constexpr CDbMessage kCreateSampleTable{"创建测量样本表失败！错误代码：%s",
                                               "Create measurement sample table failed! Error code: %s"};
// Shown by GetDBVersion when the version query itself fails; a row count other than 0 or 1 returns
// -1 without any message.
inline constexpr CDbMessage kSearchVersion{"查询数据库版本失败！错误代码：%s",
                                           "Search database version failed! Error code: %s"};
// ReportFailure passes one argument to whichever text of the pair is shown, so the Chinese and
// English texts of every pair must keep the same placeholders in the same order.
inline constexpr CDbMessage kInsertConfig{"插入配置表失败！错误代码：%s",
                                          "Insert configure table failed! Error code: %s"};
inline constexpr CDbMessage kSearchConfig{"查询配置表失败！错误代码：%s",
                                          "Search configure table failed! Error code: %s"};
inline constexpr CDbMessage kUpdateConfig{"更新配置表失败！错误代码：%s",
                                          "Update configure table failed! Error code: %s"};
inline constexpr CDbMessage kSearchPatient{"查询患者表失败！错误代码：%s",
                                           "Search patient table failed! Error code: %s"};
inline constexpr CDbMessage kInsertPatient{"插入患者表失败！错误代码：%s",
                                           "Insert patient table failed! Error code: %s"};
inline constexpr CDbMessage kUpdatePatient{"更新患者表失败！错误代码：%s",
                                           "Update patient table failed! Error code: %s"};
inline constexpr CDbMessage kDeletePatient{"删除患者表失败！错误代码：%s",
                                           "Delete patient table failed! Error code: %s"};
inline constexpr CDbMessage kInsertProcess{"插入患者进度表失败！错误代码：%s",
                                           "Insert patient progress table failed! Error code: %s"};
inline constexpr CDbMessage kSearchProcess{"查询患者进度表失败！错误代码：%s",
                                           "Search patient progress table failed! Error code: %s"};
inline constexpr CDbMessage kUpdateProcess{"更新患者进度表失败！错误代码：%s",
                                           "Update patient progress table failed! Error code: %s"};
// The texts of this message speak of a progress image, while those of kDeleteProcessByName speak
// of the progress table.
inline constexpr CDbMessage kDeleteProcess{"删除患者进度图像失败！错误代码：%s",
                                           "Delete patient progress image failed! Error code: %s"};
inline constexpr CDbMessage kDeleteProcessByName{"删除患者进度表失败！错误代码：%s",
                                                 "Delete patient progress table failed! Error code: %s"};
// Its placeholder is %d and takes a version number, unlike the %s error texts around it.
inline constexpr CDbMessage kUpgradeStep{"更新数据库版本 %d 失败！", "Update database version %d failed! "};
// Carries only the error text, with no operation named.
inline constexpr CDbMessage kErrorCode{"错误代码：%s", "Error code: %s"};
// ReportFailure shows this in place of the failed step's own message whenever the last failure was
// a lock. Its %s is filled with the file name of the "main" database rather than with the error
// text.
inline constexpr CDbMessage kLocked{"数据库'%s'被其他程序锁定，请关闭该程序后重试！",
                                    "The database '%s' is locked by another program: close that program and "
                                    "try again!"};
// Its %d takes the number of rows found.
inline constexpr CDbMessage kSettingsRowsRepaired{
    "患者数据库的设置表有 %d 行，已只保留第一行。",
    "The settings table of the patient database held %d rows; only the first one was kept."};
// These three have no placeholder, so they read the same whatever the error was.
inline constexpr CDbMessage kSetupPatientDb{"患者数据库设置失败！", "Failed to setup patient data base!"};
inline constexpr CDbMessage kUpdatePatientDb{"患者数据库更新失败！", "Failed to update patient data base!"};
inline constexpr CDbMessage kSetupMeasureDb{"测量数据库设置失败！", "Failed to setup measurement data base!"};

// This message speaks of reading all methods at once, while kSearchMethod speaks of the method
// table.
inline constexpr CDbMessage kLoadMethods{"查询全部测量方法失败！错误代码：%s",
                                         "Search total measurement method failed! Error code: %s"};
inline constexpr CDbMessage kSearchMethod{"查询测量方法表失败！错误代码：%s",
                                          "Search measurement method table failed! Error code: %s"};
// Its %s does not follow an error-code label; the sentence says that the named item already
// exists.
inline constexpr CDbMessage kMethodStoredTwice{"查询测量方法表，%s 已存在！",
                                               "Search measurement method table, %s has existed!"};
inline constexpr CDbMessage kInsertMethod{"插入测量方法失败！错误代码：%s",
                                          "Insert measurement method failed! Error code: %s"};
inline constexpr CDbMessage kUpdateMethod{"更新测量方法表失败！错误代码：%s",
                                          "Update measurement method table failed! Error code: %s"};
inline constexpr CDbMessage kRenameMethod{"重命名测量方法失败！错误代码：%s",
                                          "Rename measurement method failed! Error code: %s"};
inline constexpr CDbMessage kDeleteMethod{"删除测量方法表失败！错误代码：%s",
                                          "Delete measurement method table failed! Error code: %s"};
inline constexpr CDbMessage kSearchSample{"查询测量样本表失败！错误代码：%s",
                                          "Search measurement sample table failed! Error code: %s"};
// Also has no placeholder: the text alone says that the sample count read back was invalid.
inline constexpr CDbMessage kSampleInvalid{"查询测量样本数目无效！",
                                           "Search measurement sample number was invalid!"};
inline constexpr CDbMessage kInsertSample{"插入测量样本表失败！错误代码：%s",
                                          "Insert measurement sample table failed! Error code: %s"};
inline constexpr CDbMessage kUpdateSample{"更新测量样本表失败！错误代码：%s",
                                          "Update measurement sample table failed! Error code: %s"};
inline constexpr CDbMessage kDeleteSample{"删除测量样本表失败！错误代码：%s",
                                          "Delete measurement sample table failed! Error code: %s"};

} // namespace DbMsg
