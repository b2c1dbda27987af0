// The "Option Dialog": the user data folder and the watermark with a live preview. The watermark
// controls edit theApp.m_config at once; OK checks the folder and stores the settings row.
#pragma once

#include "core/base/AppConfig.h"
#include "core/platform/ColorRef.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

class CAppSettingOption : public QDialog {
    Q_OBJECT

public:
    explicit CAppSettingOption(QWidget* parent = nullptr);

    // The pickers, replaceable so that nothing native opens in tests. Each returns an empty text (or
    // an invalid colour) when the user cancels. Unset: the standard dialogs.
    std::function<QString(const QString& title, const QString& startFolder)> m_folderPicker;
    std::function<QString(const QString& startFolder, const QString& filter)> m_imagePicker;
    std::function<QColor(const QColor& initial)> m_colorPicker;
    // Closes what belongs to the current data folder before OK takes another; false keeps the
    // dialog open on the current one. Unset: nothing to close.
    std::function<bool()> m_leaveDataFolder;

    // The colour the colour button shows; its "Default" entry gives the colour the dialog began with.
    CColorRef GetButtonColor() const { return m_buttonColor; }

public slots:
    void OnBrowsePatientFolder();
    void OnWatermarkCheck();
    void OnSelchangeFont();
    void OnSelchangeSize();
    void OnColorChanged();
    void OnChangeWatermarkText();
    void OnBrowseWatermarkImage();
    void OnBnClickedOk();

protected:
    bool OnInitDialog();

private:
    void EnableWatermarkControls(bool enable);
    void SetButtonColor(CColorRef color);
    void OnDefaultColor();
    void OnOtherColor();

    CAppConfig m_opened; // the settings as the dialog opened them
    CColorRef m_defaultColor;
    CColorRef m_buttonColor;

    QLineEdit* m_editFolder = nullptr;
    QPushButton* m_btnBrowseFolder = nullptr;
    QLineEdit* m_editPatientDb = nullptr;
    QLineEdit* m_editMeasurementDb = nullptr;
    QCheckBox* m_checkWatermark = nullptr;
    QLineEdit* m_editWatermarkText = nullptr;
    QFontComboBox* m_comboFont = nullptr;
    QComboBox* m_comboSize = nullptr;
    QToolButton* m_btnColor = nullptr;
    QLineEdit* m_editWatermarkImage = nullptr;
    QPushButton* m_btnBrowseImage = nullptr;
    QWidget* m_preview = nullptr;
};

// Runs the dialog modally for the "Option" command; a wait cursor shows while it is set up.
// `leaveDataFolder`: as the dialog's m_leaveDataFolder.
void RunOptionDialog(QWidget* parent, std::function<bool()> leaveDataFolder = {});
