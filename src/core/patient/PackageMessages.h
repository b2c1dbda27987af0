// The messages of the package export and import, each a (Chinese, English) pair.
#pragma once

#include "core/base/LangText.h"

#include <QString>

using CPackageMessage = CLangText;

// Shows the message in the user's language; `arg` fills its "%s".
void ShowPackageMessage(const CPackageMessage& message);
// Fills the message's "%s" with `arg`.
void ShowPackageMessage(const CPackageMessage& message, const QString& arg);

namespace PackageMsg {

// Messages without "%s" go through the one-argument ShowPackageMessage; the ones with "%s" go
// through the overload taking `arg`.
inline constexpr CPackageMessage kExportSuccess{"导出成功", "Export success"};
// The "%s" takes the names of the progress folders that were not found, joined by ", ".
inline constexpr CPackageMessage kExportWithoutFolders{
    "导出成功，但以下进度的文件夹不存在，其图像未能导出：%s",
    "Export success, but the folders of these progresses are missing, so their images are not in the "
    "package: %s"};
inline constexpr CPackageMessage kExportWithoutFiles{
    "导出成功，但以下文件不存在，未能导出：%s",
    "Export success, but these files are missing, so they are not in the package: %s"};
// Added after a shortened list, with "%s" taking the count left out: for 13 names, ten are listed
// and "%s" becomes 3.
inline constexpr CPackageMessage kAndMore{"，另有 %s 个", ", and %s more"};
inline constexpr CPackageMessage kExportFailed{"导出失败", "Export failed"};
// The "%s" takes the overlong text itself, not the name of its field.
inline constexpr CPackageMessage kTextTooLong{"'%s' 太长，导出失败", "'%s' is too long, export failed"};
inline constexpr CPackageMessage kNoConfigFile{"找不到配置文件，导入失败",
                                               "Can't find configuration file, import failed"};
inline constexpr CPackageMessage kImportFileError{"导入文件错误，导入失败",
                                                  "Import file error, import failed"};
inline constexpr CPackageMessage kImportTooLarge{"导入文件过大，导入失败",
                                                 "Import file is too large, import failed"};
inline constexpr CPackageMessage kConfigError{"配置文件错误，导入失败",
                                              "Configuration file error, import failed"};
// The "%s" takes the path the placement stopped at.
inline constexpr CPackageMessage kPlaceFilesFailed{"'%s' 写入失败，导入失败",
                                                   "Failed to write '%s', import failed"};
inline constexpr CPackageMessage kInputName{"请输入名称", "Please input name"};
inline constexpr CPackageMessage kProcessExists{"进度已存在", "Process already exist"};
// The "%s" takes the patient's name.
inline constexpr CPackageMessage kPatientExists{"患者已存在：%s", "Patient already exist: %s"};
inline constexpr CPackageMessage kProcessExistsLabel{"进度已存在：%s", "Process already exist: %s"};

} // namespace PackageMsg
