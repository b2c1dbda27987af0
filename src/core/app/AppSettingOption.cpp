// The option dialog's logic: database path texts, the data folder check and the store of OK, and
// the watermark preview. Kept here so it runs without a window.
#include "core/app/AppSettingOption.h"

#include "core/app/PlovitanApp.h"
#include "core/app/SignInSteps.h"
#include "core/base/Watermark.h"
#include "core/database/DatabaseMessages.h"
#include "core/database/PatientDB.h"
#include "core/platform/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The text stands this many pixels (times the picture's scale) left of centre, as in the stamp.
constexpr double kTextShift = 5;

QString DbText(const QString& path, const char* zh, const char* en) {
    if (QFileInfo(path).isFile())
        return path;
    return theApp.LangFormatStr(QString::fromUtf8(zh), QString::fromUtf8(en), path);
}

// A picked folder where nothing lies at the database's path gets a new database on OK.
QString ChosenDbText(const QString& path, const char* zh, const char* en, const char* newZh,
                     const char* newEn) {
    if (!PathExists(path))
        return theApp.LangFormatStr(QString::fromUtf8(newZh), QString::fromUtf8(newEn), path);
    return DbText(path, zh, en);
}

void ShowInvalidPatientDb(const QString& path) {
    theApp.LangMessageBoxStr(QString::fromUtf8("患者数据库文件无效：%s"),
                             QStringLiteral("Patient database file is invalid: %s"), path);
}

// True, after taking the value into `into`, when the dialog changed that setting.
template <typename T>
bool TakeEdited(CAppConfig& into, const CAppConfig& now, const CAppConfig& opened, T CAppConfig::*field) {
    if (now.*field == opened.*field)
        return false;
    into.*field = now.*field;
    return true;
}

// Brings the data folder now set to what the first start makes of one: the measurement folder
// and "patients.db" with its settings row, which takes the settings in use. An existing database
// is upgraded. Its settings row is rewritten when the folder is the one the dialog opened on;
// another folder keeps its own settings (`opened`: the settings as the dialog opened), of which
// only those the dialog changed are replaced, and the record takes them. False after a message;
// a database this step made is removed again.
bool StoreSettingsInDataFolder(CAppConfig& config, const CAppConfig* opened) {
    const QString dbPath = theApp.GetPatientDbPath();
    const bool fresh = !PathExists(dbPath);
    if (!fresh && !QFileInfo(dbPath).isFile()) {
        ShowInvalidPatientDb(dbPath);
        return false;
    }
    if (!CreateFolderIfMissing(theApp.GetMeasurementFolder()))
        return false;
    CPatientDB db;
    const auto fail = [&](bool upgrade) {
        db.ClosePatientDB();
        if (fresh)
            QFile::remove(dbPath);
        if (upgrade)
            theApp.LangMessageBox(QString::fromUtf8(DbMsg::kUpdatePatientDb.zh),
                                  QString::fromUtf8(DbMsg::kUpdatePatientDb.en));
        else
            ShowInvalidPatientDb(dbPath);
        return false;
    };
    // A file that is not a database, or a damaged one, fails here with the reason shown first.
    if (db.OpenPatientDB(dbPath) < 0)
        return fail(false);
    if (db.CheckVersionAndUpgrade() < 0)
        return fail(true);
    CAppConfig stored = config; // the row's columns only are read into it
    const int rows = db.LoadAppConfig(&stored);
    if (rows < 0)
        return fail(false);
    // Failures of the row writes have shown their own message; the folder is usable all the same.
    if (rows == 0) {
        config.DBVersion = db.GetNewRowVersion();
        db.InsertAppConfig(&config);
    } else if (!opened) {
        config.DBVersion = stored.DBVersion; // the row keeps the file's own schema version
        db.UpdateAppConfig(&config);
    } else {
        const bool edited = TakeEdited(stored, config, *opened, &CAppConfig::AddPicWaterMark) |
                            TakeEdited(stored, config, *opened, &CAppConfig::WaterMarkString) |
                            TakeEdited(stored, config, *opened, &CAppConfig::fontPicWaterMark) |
                            TakeEdited(stored, config, *opened, &CAppConfig::colorWaterMark) |
                            TakeEdited(stored, config, *opened, &CAppConfig::WaterMarkSize) |
                            TakeEdited(stored, config, *opened, &CAppConfig::WaterMarkImage);
        if (edited)
            db.UpdateAppConfig(&stored);
        config = stored;
    }
    db.ClosePatientDB();
    return true;
}

// The folder as the file system sees it, so that links and "." or ".." can't hide a nesting.
QString ResolvedFolder(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QColor AreaBackground(const QPainter& painter, QRect area) {
    // On an image the colour really is read back; a widget's painter carries its background.
    if (const auto* image = dynamic_cast<const QImage*>(painter.device())) {
        const QPoint p = painter.deviceTransform().map(QPointF(area.topLeft() + QPoint(1, 1))).toPoint();
        if (image->valid(p))
            return image->pixelColor(p);
    }
    return painter.background().color();
}

} // namespace

CDataFolderTexts CurrentDataFolderTexts() {
    return {DbText(theApp.GetPatientDbPath(), "无效的数据库文件：%s", "Invalid database file: %s"),
            DbText(theApp.GetMeasurementDbPath(), "无效的数据库文件：%s", "Invalid database file: %s")};
}

CDataFolderTexts ChosenDataFolderTexts(const QString& folder) {
    const QString root = WithTrailingSlash(folder);
    return {ChosenDbText(root + QStringLiteral("patients.db"), "患者数据库文件无效：%s",
                         "Patient database file is invalid: %s", "将新建患者数据库：%s",
                         "A new patient database will be made: %s"),
            ChosenDbText(root + QStringLiteral("measurement/measurements.db"), "测量数据库文件无效：%s",
                         "Measurement database file is invalid: %s", "将新建测量数据库：%s",
                         "A new measurement database will be made: %s")};
}

bool CheckNewDataFolder(const QString& folder) {
    const QString current = theApp.GetUserDataFolder();
    const QString wanted = ResolvedFolder(folder);
    if (!current.isEmpty() && wanted == ResolvedFolder(current))
        return true;
    const QFileInfo info(wanted);
    if (!info.exists()) {
        theApp.LangMessageBoxStr(QString::fromUtf8("文件夹'%s'不存在，不能用作Zevra路径！"),
                                 QStringLiteral("The folder '%s' doesn't exist, so it can't be used as "
                                                "the Zevra path!"),
                                 folder);
        return false;
    }
    bool usable = info.isDir() && info.isWritable();
    if (usable && !current.isEmpty()) {
        const QString old = ResolvedFolder(current);
        // Moving into or around the old folder would mix the patient folders of both.
        usable = !IsStrictlyInside(wanted, old) && !IsStrictlyInside(old, wanted);
    }
    if (!usable)
        theApp.LangMessageBoxStr(
            QString::fromUtf8(
                "文件夹'%s'不能用作Zevra路径：它必须可写，且不能位于当前路径之内或包含当前路径！"),
            QStringLiteral(
                "The folder '%s' can't be used as the Zevra path: it must be writable and must not "
                "lie inside the current one or contain it!"),
            folder);
    return usable;
}

bool ApplyOptionSettings(const QString& folder, const QString& watermarkText, const QString& watermarkImage,
                         const COptionContext& context) {
    if (folder.isEmpty()) {
        theApp.LangMessageBox(QString::fromUtf8("患者路径不能为空！"),
                              QStringLiteral("Patient path can't be null!"));
        return false;
    }
    if (!CheckNewDataFolder(folder))
        return false;
    const QString previous = theApp.GetUserDataFolder();
    const bool moving = previous.isEmpty() || ResolvedFolder(folder) != ResolvedFolder(previous);
    // What is open of the old folder goes first: a view kept open keeps the program there.
    if (moving && context.leaveFolder && !context.leaveFolder())
        return false;
    const CAppConfig opened = context.opened ? *context.opened : theApp.m_config;
    if (!theApp.TakeDataFolder(folder))
        return false;
    CAppConfig& config = theApp.m_config;
    config.WaterMarkString = watermarkText;
    config.WaterMarkImage = watermarkImage;
    if (!StoreSettingsInDataFolder(config, moving ? &opened : nullptr)) {
        // A refused folder leaves the program on the one it had.
        if (!previous.isEmpty())
            theApp.TakeDataFolder(previous);
        return false;
    }
    // The signed-in user's own configuration names the folder from now on, so that the next
    // sign-in, at this start or the next, opens it again.
    const QString user = theApp.m_loginInfo.user_name;
    if (moving && theApp.m_loginInfo.state == 3 && IsDigitsOnly(user))
        theApp.WriteUserConfig(theApp.GetUserConfigPath(user));
    return true;
}

void DrawWatermarkPreview(QPainter& painter, QRect area, const CAppConfig& config) {
    if (!config.AddPicWaterMark || area.isEmpty())
        return;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.fillRect(area, AreaBackground(painter, area));

    const double halfW = area.width() / 2.0;
    const double halfH = area.height() / 2.0;
    const double cx = area.left() + halfW;
    const double cy = area.top() + halfH;

    QFont font(config.fontPicWaterMark);
    font.setPixelSize(std::max(1, config.WaterMarkSize));
    const QPainterPath text = WatermarkTextOutline(font, config.WaterMarkString);
    const double textWidth = text.boundingRect().width();

    const QImage picture = ReadWatermarkPicture(config.WaterMarkImage);
    // Only a picture larger than half the area is shrunk, keeping its proportions.
    double scale = 1;
    if (!picture.isNull() && (picture.width() > halfW || picture.height() > halfH))
        scale = std::min(halfW / picture.width(), halfH / picture.height());
    if (!picture.isNull()) {
        const double w = picture.width() * scale;
        const double h = picture.height() * scale;
        painter.drawImage(QRectF(cx - w / 2, cy - h, w, h), picture);
    }
    if (!text.isEmpty()) {
        painter.translate(cx - textWidth / 2 - kTextShift * scale, cy);
        painter.fillPath(text, config.colorWaterMark.ToQColor());
    }
    painter.restore();
}
