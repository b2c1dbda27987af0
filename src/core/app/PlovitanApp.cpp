// The application object's text, name and path helpers: one-line forwards to the units that the
// rest of the core uses.
#include "core/app/PlovitanApp.h"

#include "core/base/AppPaths.h"
#include "core/base/Lang.h"
#include "core/base/ResourceImage.h"
#include "core/base/StoredNames.h"
#include "core/base/Watermark.h"

// The single application object; other units read its m_config, m_strWorkPath and m_loginInfo
// through it.
CPlovitanApp theApp;

// The :: prefix reaches the free function of the same name. Without it, the call would resolve to
// this member and recurse.
QString CPlovitanApp::LangText(const QString& zh, const QString& en) const {
    return ::LangText(zh, en);
}

QString CPlovitanApp::LangStr(const QString& zh, const QString& en) const {
    return ::LangStr(zh, en);
}

QString CPlovitanApp::LangFormatStr(const QString& zh, const QString& en, const QString& arg) const {
    return ::LangFormatStr(zh, en, arg);
}

QString CPlovitanApp::LangFormatInt(const QString& zh, const QString& en, int arg) const {
    return ::LangFormatInt(zh, en, arg);
}

void CPlovitanApp::LangMessageBox(const QString& zh, const QString& en) const {
    ::LangMessageBox(zh, en);
}

void CPlovitanApp::LangMessageBoxStr(const QString& zh, const QString& en, const QString& arg) const {
    ::LangMessageBoxStr(zh, en, arg);
}

void CPlovitanApp::LangMessageBoxInt(const QString& zh, const QString& en, int arg) const {
    ::LangMessageBoxInt(zh, en, arg);
}

bool CPlovitanApp::LangConfirm(const QString& zh, const QString& en) const {
    return ::LangConfirm(zh, en);
}

bool CPlovitanApp::LangConfirmStr(const QString& zh, const QString& en, const QString& arg) const {
    return ::LangConfirmStr(zh, en, arg);
}

// The CLangText overloads forward the message-table pair the same way as the string pairs.
QString CPlovitanApp::LangStr(const CLangText& text) const {
    return ::LangStr(text);
}

QString CPlovitanApp::LangFormatStr(const CLangText& text, const QString& arg) const {
    return ::LangFormatStr(text, arg);
}

void CPlovitanApp::LangMessageBox(const CLangText& text) const {
    ::LangMessageBox(text);
}

void CPlovitanApp::LangMessageBoxStr(const CLangText& text, const QString& arg) const {
    ::LangMessageBoxStr(text, arg);
}

void CPlovitanApp::LangNotice(const CLangText& text) const {
    ::LangNotice(text);
}

void CPlovitanApp::LangNoticeStr(const CLangText& text, const QString& arg) const {
    ::LangNoticeStr(text, arg);
}

// The caller gets the answer back as the free function's CYesNoCancel.
CYesNoCancel CPlovitanApp::LangAskYesNoCancelStr(const QString& zh, const QString& en,
                                                 const QString& arg) const {
    return ::LangAskYesNoCancelStr(zh, en, arg);
}

QString CPlovitanApp::TranslateMethodName(const QString& name) const {
    return ::TranslateMethodName(name);
}

QString CPlovitanApp::TranslatePhaseName(const QString& name) const {
    return ::TranslatePhaseName(name);
}

bool CPlovitanApp::IsChinesePhaseName(const QString& name) const {
    return ::IsChinesePhaseName(name);
}

QString CPlovitanApp::GenderTextToCode(const QString& text) const {
    return ::GenderTextToCode(text);
}

QString CPlovitanApp::GenderCodeToText(const QString& code) const {
    return ::GenderCodeToText(code);
}

// These first path helpers take no member state, so they come out the same for every object.
QString CPlovitanApp::GetConfigRoot() const {
    return ::GetConfigRoot();
}

QString CPlovitanApp::GetLoginFolder() const {
    return ::GetLoginFolder();
}

QString CPlovitanApp::GetNetUserIniPath() const {
    return ::GetNetUserIniPath();
}

QString CPlovitanApp::GetTempFolder() const {
    return ::GetTempFolder();
}

QString CPlovitanApp::GetTempHeadImagePath() const {
    return ::GetTempHeadImagePath();
}

QString CPlovitanApp::GetUserConfigPath(const QString& userName) const {
    return ::GetUserConfigPath(userName);
}

// The helpers from here on pass m_config, so each call reflects the folder values held at that
// moment.
QString CPlovitanApp::GetCurrentUserFolder() const {
    return ::GetCurrentUserFolder(m_config);
}

QString CPlovitanApp::GetUserHeadImagePath() const {
    return ::GetUserHeadImagePath(m_config);
}

// Not const, because m_strWorkPath is passed itself and, as the header says, gains its trailing
// "/" there.
QString CPlovitanApp::GetWorkPath() {
    return ::GetWorkPath(m_strWorkPath);
}

QString CPlovitanApp::GetUserDataFolder() const {
    return ::GetUserDataFolder(m_config);
}

QString CPlovitanApp::GetPatientDbPath() const {
    return ::GetPatientDbPath(m_config);
}

QString CPlovitanApp::GetMeasurementFolder() const {
    return ::GetMeasurementFolder(m_config);
}

QString CPlovitanApp::GetMeasurementDbPath() const {
    return ::GetMeasurementDbPath(m_config);
}

bool CPlovitanApp::LoadResourceImage(int id, const QString& type, QImage& out) const {
    return ::LoadResourceImage(id, type, out);
}

// The watermark settings come from m_config, so a change to the configuration shows on the next
// stamp.
void CPlovitanApp::DrawWatermark(QImage& image, QPointF corner) const {
    ::DrawWatermark(image, corner, m_config);
}

// Depends only on the font and text, not on the configuration.
QSizeF CPlovitanApp::MeasureWatermarkText(const QFont& font, const QString& text) const {
    return ::MeasureWatermarkText(font, text);
}
