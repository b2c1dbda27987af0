// Names stored in older data (Chinese method and stage names, gender texts) and their English
// forms.
#pragma once

#include <QString>

QString TranslateMethodName(const QString& name);
QString TranslatePhaseName(const QString& name);
bool IsChinesePhaseName(const QString& name);
// "男"/"Male" give "0", "女"/"Female" "1", anything else "0"; "0" gives "Male", the rest "Female".
QString GenderTextToCode(const QString& text);
QString GenderCodeToText(const QString& code);
