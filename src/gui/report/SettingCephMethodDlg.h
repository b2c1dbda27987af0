// "Ceph Method Setting Dialog": the custom analysis-method editor. Creates, renames and deletes
// custom methods and edits their ordered measurement lists, merging in standard methods or single
// measurements; and "Input Custom Method Name" that asks for a method's name. The catalogue and
// the database change through CustomMethods.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class CCephEngine;
class CDragAndDropListBox;
class CMyMFCButton;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class CSettingCephMethodDlg : public QDialog {
    Q_OBJECT

public:
    // The engine is the main window's.
    explicit CSettingCephMethodDlg(QWidget* parent = nullptr);
    CSettingCephMethodDlg(CCephEngine& engine, QWidget* parent = nullptr);

    void OnLbnSelchangeCustomMethod();
    void OnBnClickedOk();
    void OnBnClickedNewCustom();
    void OnBnClickedDeleteCustom();
    void OnBnClickedRename();
    void OnLbnDblclkStandard();
    void OnLbnDblclkAllMeasurements();
    void OnLbnDblclkMethodMeasurements();
    void OnBnClickedReset();

    const QString& CurrentMethod() const { return m_strCurrentMethod; }
    bool IsModified() const;
    // The measurement names list 1178 shows, top to bottom.
    QStringList MethodMeasurements() const;

    QListWidget* m_listCustom = nullptr;           // 1105
    CMyMFCButton* m_btnNew = nullptr;              // 1185
    CMyMFCButton* m_btnDelete = nullptr;           // 1186
    CMyMFCButton* m_btnRename = nullptr;           // 1188
    QListWidget* m_listStandard = nullptr;         // 1171
    QListWidget* m_listAll = nullptr;              // 1173
    CDragAndDropListBox* m_listMeasures = nullptr; // 1178
    QListWidget* m_listPoints = nullptr;           // 1174, hidden
    QPushButton* m_btnReset = nullptr;             // 1175
    QPushButton* m_btnOk = nullptr;                // 1

    // Asks for a name starting from the given one; false on Cancel. Tests replace it.
    std::function<bool(QString& name)> m_askName;

protected:
    // Clicks on the measurement lists count only while a listed custom method is shown; the
    // hidden landmark list takes none.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void OnInitDialog();
    void FillLists();
    void ShowMethodMeasurements(const QString& method, bool replace);
    void AddMeasurementIfMissing(const QString& name);
    void SaveCustomMethod(const QString& method);
    // Asks until the name passes the checks or the user cancels; false on Cancel.
    bool AskMethodName(const QString& initial, QString& name);
    QStringList ListTexts(const QListWidget* list) const;

    CCephEngine& m_engine;
    QString m_strCurrentMethod;
    bool m_bModified = false;
};

class CSettingCephMethNewNameDlg : public QDialog {
    Q_OBJECT

public:
    CSettingCephMethNewNameDlg(const QString& name, QWidget* parent = nullptr);

    // Takes the trimmed text and closes with OK; the caller checks it.
    void OnBnClickedOk();

    QString m_strName;
    QLineEdit* m_edit = nullptr; // 1213
};

// The ribbon's "Customize" command.
void RunCephMethodDialog();
