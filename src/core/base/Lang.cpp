// The program's texts and messages, in the user's language.
#include "core/base/Lang.h"

#include "core/platform/Format.h"
#include "core/platform/Messages.h"

// The Chinese text is ignored; the English one goes through FormatText with no arguments, so a
// "%%" in it comes out as a single "%".
QString LangText(const QString&, const QString& en) {
    return FormatText(en);
}

// Returns the English text exactly as given, without formatting, so a "%%" in it stays doubled.
QString LangStr(const QString&, const QString& en) {
    return en;
}

// The one argument fills the English text's single printf-style placeholder; the Chinese text is
// not read.
QString LangFormatStr(const QString&, const QString& en, const QString& arg) {
    return FormatText(en, {Arg(arg)});
}

QString LangFormatInt(const QString&, const QString& en, int arg) {
    return FormatText(en, {Arg(arg)});
}

// Shows the same formatted text LangText returns, so both message and string agree on "%%"
// handling.
void LangMessageBox(const QString& zh, const QString& en) {
    ShowMessage(LangText(zh, en));
}

void LangMessageBoxStr(const QString& zh, const QString& en, const QString& arg) {
    ShowMessage(LangFormatStr(zh, en, arg));
}

void LangMessageBoxInt(const QString& zh, const QString& en, int arg) {
    ShowMessage(LangFormatInt(zh, en, arg));
}

// The English text reaches ConfirmMessage unformatted, whereas LangConfirmStr formats it with its
// argument first.
bool LangConfirm(const QString&, const QString& en) {
    return ConfirmMessage(en);
}

bool LangConfirmStr(const QString& zh, const QString& en, const QString& arg) {
    return ConfirmMessage(LangFormatStr(zh, en, arg));
}

CYesNoCancel LangAskYesNoCancelStr(const QString& zh, const QString& en, const QString& arg) {
    return AskYesNoCancelMessage(LangFormatStr(zh, en, arg));
}

// Table pairs hold UTF-8 byte strings, decoded here before the QString overloads take them.
QString LangStr(const CLangText& text) {
    return LangStr(QString::fromUtf8(text.zh), QString::fromUtf8(text.en));
}

QString LangFormatStr(const CLangText& text, const QString& arg) {
    return LangFormatStr(QString::fromUtf8(text.zh), QString::fromUtf8(text.en), arg);
}

void LangMessageBox(const CLangText& text) {
    LangMessageBox(QString::fromUtf8(text.zh), QString::fromUtf8(text.en));
}

void LangMessageBoxStr(const CLangText& text, const QString& arg) {
    LangMessageBoxStr(QString::fromUtf8(text.zh), QString::fromUtf8(text.en), arg);
}

// Shows the English text unformatted, as LangStr returns it; LangNoticeStr formats it with its
// argument.
void LangNotice(const CLangText& text) {
    ShowNotice(LangStr(text));
}

void LangNoticeStr(const CLangText& text, const QString& arg) {
    ShowNotice(LangFormatStr(text, arg));
}
