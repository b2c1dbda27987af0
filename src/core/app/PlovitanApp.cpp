// The application object: its records, the bilingual texts and message helpers, the translation
// tables for names stored in older data, and the path getters.
#include "core/app/PlovitanApp.h"

#include "core/platform/Folders.h"
#include "core/platform/Format.h"
#include "core/platform/Messages.h"

#include <utility>

CPlovitanApp theApp;

namespace {

struct CTextPair {
    const char* stored;
    const char* english;
};

constexpr CTextPair kMethodNames[] = {
    {"ABO分析法", "ABO"},
    {"KNU分析法", "KNU"},
    {"Zevra分析法", "Zevra"},
    {"华西分析法", "West China"},
    {"北京大学分析法", "Peking University"},
    {"上海九院分析法", "SJTU"},
    {"武汉大学分析法", "Wuhan University"},
};

constexpr CTextPair kPhaseNames[] = {
    {"治疗前1", "Initial"},      {"治疗前2", "Progress I"}, {"治疗中1", "Progress II"},
    {"治疗中2", "Progress III"}, {"治疗后1", "Final"},      {"治疗后2", "Retention"},
};

template <size_t N> const CTextPair* FindStored(const CTextPair (&table)[N], const QString& name) {
    for (const CTextPair& row : table)
        if (name == QString::fromUtf8(row.stored))
            return &row;
    return nullptr;
}

} // namespace

QString CPlovitanApp::LangText(const QString&, const QString& en) const {
    return FormatText(en);
}

QString CPlovitanApp::LangStr(const QString&, const QString& en) const {
    return en;
}

QString CPlovitanApp::LangFormatStr(const QString&, const QString& en, const QString& arg) const {
    return FormatText(en, {Arg(arg)});
}

QString CPlovitanApp::LangFormatInt(const QString&, const QString& en, int arg) const {
    return FormatText(en, {Arg(arg)});
}

void CPlovitanApp::LangMessageBox(const QString& zh, const QString& en) const {
    ShowMessage(LangText(zh, en));
}

void CPlovitanApp::LangMessageBoxStr(const QString& zh, const QString& en, const QString& arg) const {
    ShowMessage(LangFormatStr(zh, en, arg));
}

void CPlovitanApp::LangMessageBoxInt(const QString& zh, const QString& en, int arg) const {
    ShowMessage(LangFormatInt(zh, en, arg));
}

bool CPlovitanApp::LangConfirm(const QString&, const QString& en) const {
    return ConfirmMessage(en);
}

bool CPlovitanApp::LangConfirmStr(const QString& zh, const QString& en, const QString& arg) const {
    return ConfirmMessage(LangFormatStr(zh, en, arg));
}

QString CPlovitanApp::LangStr(const CLangText& text) const {
    return LangStr(QString::fromUtf8(text.zh), QString::fromUtf8(text.en));
}

QString CPlovitanApp::LangFormatStr(const CLangText& text, const QString& arg) const {
    return LangFormatStr(QString::fromUtf8(text.zh), QString::fromUtf8(text.en), arg);
}

void CPlovitanApp::LangMessageBox(const CLangText& text) const {
    LangMessageBox(QString::fromUtf8(text.zh), QString::fromUtf8(text.en));
}

void CPlovitanApp::LangMessageBoxStr(const CLangText& text, const QString& arg) const {
    LangMessageBoxStr(QString::fromUtf8(text.zh), QString::fromUtf8(text.en), arg);
}

void CPlovitanApp::LangNotice(const CLangText& text) const {
    ShowNotice(LangStr(text));
}

void CPlovitanApp::LangNoticeStr(const CLangText& text, const QString& arg) const {
    ShowNotice(LangFormatStr(text, arg));
}

CYesNoCancel CPlovitanApp::LangAskYesNoCancelStr(const QString& zh, const QString& en,
                                                 const QString& arg) const {
    return AskYesNoCancelMessage(LangFormatStr(zh, en, arg));
}

QString CPlovitanApp::TranslateMethodName(const QString& name) const {
    const CTextPair* row = FindStored(kMethodNames, name);
    return row ? QString::fromUtf8(row->english) : name;
}

QString CPlovitanApp::TranslatePhaseName(const QString& name) const {
    const CTextPair* row = FindStored(kPhaseNames, name);
    return row ? QString::fromUtf8(row->english) : name;
}

bool CPlovitanApp::IsChinesePhaseName(const QString& name) const {
    return FindStored(kPhaseNames, name);
}

QString CPlovitanApp::GenderTextToCode(const QString& text) const {
    if (text == QStringLiteral("男") || text == QStringLiteral("Male"))
        return QStringLiteral("0");
    if (text == QStringLiteral("女") || text == QStringLiteral("Female"))
        return QStringLiteral("1");
    return QStringLiteral("0");
}

QString CPlovitanApp::GenderCodeToText(const QString& code) const {
    return code == QStringLiteral("0") ? QStringLiteral("Male") : QStringLiteral("Female");
}

QString CPlovitanApp::GetConfigRoot() const {
    return ConfigRootFolder();
}

QString CPlovitanApp::GetLoginFolder() const {
    return GetConfigRoot() + QStringLiteral("/User");
}

QString CPlovitanApp::GetNetUserIniPath() const {
    return GetLoginFolder() + QStringLiteral("/NetUser.ini");
}

QString CPlovitanApp::GetTempFolder() const {
    return GetLoginFolder() + QStringLiteral("/temp");
}

QString CPlovitanApp::GetTempHeadImagePath() const {
    return GetTempFolder() + QStringLiteral("/head.bmp");
}

QString CPlovitanApp::GetUserConfigPath(const QString& userName) const {
    return GetLoginFolder() + QLatin1Char('/') + userName + QStringLiteral("/config.ini");
}

QString CPlovitanApp::GetCurrentUserFolder() const {
    return GetLoginFolder() + QLatin1Char('/') + m_config.usrName;
}

QString CPlovitanApp::GetUserHeadImagePath() const {
    return GetCurrentUserFolder() + QStringLiteral("/head.bmp");
}

QString CPlovitanApp::GetWorkPath() {
    if (!m_strWorkPath.isEmpty() && !m_strWorkPath.endsWith(QLatin1Char('/')))
        m_strWorkPath += QLatin1Char('/');
    return m_strWorkPath;
}

QString CPlovitanApp::GetUserDataFolder() const {
    return m_config.PatientsDir;
}

QString CPlovitanApp::GetPatientDbPath() const {
    return GetUserDataFolder() + QStringLiteral("patients.db");
}

QString CPlovitanApp::GetMeasurementFolder() const {
    return GetUserDataFolder() + QStringLiteral("measurement");
}

QString CPlovitanApp::GetMeasurementDbPath() const {
    return GetMeasurementFolder() + QStringLiteral("/measurements.db");
}
