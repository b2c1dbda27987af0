// The program's texts and messages: every text is a (Chinese, English) pair and the English one is
// used. All but LangStr and LangConfirm run it through printf-style formatting ("%%" is a literal
// "%"). Messages go to the message sink of the platform layer.
#pragma once

#include "core/base/LangText.h"

#include <QString>

enum class CYesNoCancel;

QString LangText(const QString& zh, const QString& en);
QString LangStr(const QString& zh, const QString& en);
QString LangFormatStr(const QString& zh, const QString& en, const QString& arg);
QString LangFormatInt(const QString& zh, const QString& en, int arg);
void LangMessageBox(const QString& zh, const QString& en);
void LangMessageBoxStr(const QString& zh, const QString& en, const QString& arg);
void LangMessageBoxInt(const QString& zh, const QString& en, int arg);
bool LangConfirm(const QString& zh, const QString& en);
bool LangConfirmStr(const QString& zh, const QString& en, const QString& arg);
CYesNoCancel LangAskYesNoCancelStr(const QString& zh, const QString& en, const QString& arg);

// The same for a pair out of a message table.
QString LangStr(const CLangText& text);
QString LangFormatStr(const CLangText& text, const QString& arg);
void LangMessageBox(const CLangText& text);
void LangMessageBoxStr(const CLangText& text, const QString& arg);
// A notice of success (an information box).
void LangNotice(const CLangText& text);
void LangNoticeStr(const CLangText& text, const QString& arg);
