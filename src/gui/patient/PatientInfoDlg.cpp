// The patient and progress form: widgets built in code; the checks, folders, image copy and rows
// are the form logic's (CPatientInfoForm).
#include "gui/patient/PatientInfoDlg.h"

#include "core/platform/FileHelpers.h"

#include "gui/shell/IMainWindow.h"
#include "gui/widgets/MyEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Dynamic property under which a combo keeps its cue text; eventFilter reads it back to clear the
// cue on the first click.
const char* const kCueProperty = "cueText";

// The main window as the update of a renamed patient sees it.
class CMainFrameWindows : public IPatientFormWindows {
public:
    // Reaches the main window through MainWindow(). With no main window there are no views, and
    // CloseAllViews reports success.
    bool HasMainWindow() const override { return MainWindow() != nullptr; }
    bool HasOpenViews() const override { return MainWindow() && !MainWindow()->Views().empty(); }
    bool CloseAllViews() override {
        IMainWindow* main = MainWindow();
        return !main || main->CloseAllViews();
    }
};

// Editable, with NoInsert so typed text is not added to the list; room for 24 characters.
QComboBox* MakeCombo(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(24);
    return combo;
}

QDateEdit* MakeDateEdit(QWidget* parent, const char* name, const QString& format) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(format);
    // Dates can be picked from 1970-01-01 to 3000-12-31, with a calendar popup.
    edit->setDateRange(QDate(1970, 1, 1), QDate(3000, 12, 31));
    edit->setCalendarPopup(true);
    return edit;
}

// Disabled, so the user cannot type in it and only code sets its text.
QLineEdit* MakeReadOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEnabled(false);
    return edit;
}

} // namespace

CPatientInfoDlg::CPatientInfoDlg(CPatient* patient, int mode, QWidget* parent)
    : QDialog(parent), m_form(patient, mode) {
    setWindowTitle(QStringLiteral("Patient Infomation"));

    m_editName = new QLineEdit(this);
    m_editName->setObjectName(QStringLiteral("PatientName"));
    m_radioMale = new QRadioButton(QStringLiteral("Male"), this);
    m_radioMale->setObjectName(QStringLiteral("Male"));
    m_radioFemale = new QRadioButton(QStringLiteral("Female"), this);
    m_radioFemale->setObjectName(QStringLiteral("Female"));
    auto* gender = new QButtonGroup(this);
    gender->addButton(m_radioMale);
    gender->addButton(m_radioFemale);
    m_dateBirthday = MakeDateEdit(this, "Birthday", QStringLiteral("yyyy-MM-dd"));
    m_editAge = new CMyEdit(this);
    m_editAge->setObjectName(QStringLiteral("Age"));
    // The age box is disabled; OnDtnDatetimechangeBirthday fills it from the birthday.
    m_editAge->setEnabled(false);
    m_dateDate = MakeDateEdit(this, "Date", QStringLiteral("yyyy-MM-dd"));
    m_comboProcess = MakeCombo(this, "ProcessName");
    m_comboDoctor = MakeCombo(this, "DoctorName");
    m_comboClinic = MakeCombo(this, "Organization");
    m_editFolder = MakeReadOnlyEdit(this, "PatientFolder");
    m_editImage = MakeReadOnlyEdit(this, "ImagePath");
    m_btnBrowse = new QPushButton(QStringLiteral("Browse"), this);
    m_btnBrowse->setObjectName(QStringLiteral("Browse"));
    m_btnBrowse->setAutoDefault(false);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_preview->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_preview->setStyleSheet(QStringLiteral("color: gray"));
    m_preview->setFixedSize(240, 180);
    m_preview->setScaledContents(true); // stretched over the frame, aspect ratio not kept
    m_btnOk = new QPushButton(QStringLiteral("OK"), this);
    m_btnOk->setObjectName(QStringLiteral("OK"));
    m_btnOk->setAutoDefault(false);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("Cancel"));
    // Cancel is the default button and OK has autoDefault off, so Enter cancels the form rather
    // than saving it.
    m_btnCancel->setDefault(true);

    auto* genderRow = new QHBoxLayout;
    genderRow->addWidget(m_radioMale);
    genderRow->addWidget(m_radioFemale);
    genderRow->addStretch();
    auto* imageRow = new QHBoxLayout;
    imageRow->addWidget(m_editImage);
    imageRow->addWidget(m_btnBrowse);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Name:"), m_editName);
    fields->addRow(QStringLiteral("Gender:"), genderRow);
    fields->addRow(QStringLiteral("Birthday:"), m_dateBirthday);
    fields->addRow(QStringLiteral("Age:"), m_editAge);
    fields->addRow(QStringLiteral("Date:"), m_dateDate);
    fields->addRow(QStringLiteral("Timepoint:"), m_comboProcess);
    fields->addRow(QStringLiteral("Doctor:"), m_comboDoctor);
    fields->addRow(QStringLiteral("Organization:"), m_comboClinic);
    fields->addRow(QStringLiteral("Folder:"), m_editFolder);
    fields->addRow(QStringLiteral("Image:"), imageRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    auto* top = new QHBoxLayout;
    top->addLayout(fields);
    top->addWidget(m_preview, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // Clicks in an editable combo's text area go to its line edit, so both are filtered;
    // eventFilter maps the line edit back to its combo.
    for (QComboBox* combo : {m_comboProcess, m_comboDoctor, m_comboClinic}) {
        combo->installEventFilter(this);
        combo->lineEdit()->installEventFilter(this);
    }

    OnInitDialog();

    // Connected after the start values are in, so setting them writes nothing into the record.
    connect(m_editName, &QLineEdit::textChanged, this, &CPatientInfoDlg::OnEnChangeName);
    // clicked fires only on user clicks, not on setChecked, so only a click writes the gender code
    // into the record.
    connect(m_radioMale, &QRadioButton::clicked, this, &CPatientInfoDlg::OnBnClickedMale);
    connect(m_radioFemale, &QRadioButton::clicked, this, &CPatientInfoDlg::OnBnClickedFemale);
    connect(m_dateBirthday, &QDateEdit::dateChanged, this, &CPatientInfoDlg::OnDtnDatetimechangeBirthday);
    connect(m_dateDate, &QDateEdit::dateChanged, this, &CPatientInfoDlg::OnDtnDatetimechangeDate);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CPatientInfoDlg::OnBnClickedBrowse);
    connect(m_btnOk, &QPushButton::clicked, this, &CPatientInfoDlg::OnBnClickedOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CPatientInfoDlg::OnBnClickedCancel);
}

bool CPatientInfoDlg::OnInitDialog() {
    const CPatient& patient = m_form.GetPatient();
    m_editName->setText(patient.PatientName);

    // InitialBirthday turns the record's birthday text into the starting date.
    m_dateBirthday->setDate(CPatientInfoForm::InitialBirthday(patient.PatientBirthday));
    // Called directly because dateChanged is not connected yet, so the age box would otherwise
    // stay empty.
    OnDtnDatetimechangeBirthday();
    // Gender "0" shows Male; any other value, empty included, shows Female. The record itself is
    // not touched.
    if (patient.PatientGender == QLatin1String("0"))
        m_radioMale->setChecked(true);
    else
        m_radioFemale->setChecked(true);
    m_editFolder->setText(patient.GetPatientDir());
    m_dateDate->setDate(m_form.GetShownDate());

    // The stage names come first, and CollectSuggestions adds to this list as well as filling the
    // doctor and clinic lists.
    QStringList progresses = CPatientInfoForm::StageNames();
    QStringList doctors, clinics;
    m_form.CollectSuggestions(&progresses, &doctors, &clinics);
    m_comboProcess->addItems(progresses);
    m_comboDoctor->addItems(doctors);
    m_comboClinic->addItems(clinics);

    switch (m_form.GetMode()) {
    // Adding a progress keeps the patient's fields locked and shows the patient's clinic in the
    // disabled clinic box.
    case CPatientInfoForm::kAddProgress:
        setWindowTitle(QStringLiteral("Add Patient Progress Dialog"));
        m_btnOk->setText(QStringLiteral("Add"));
        SetCue(m_comboProcess, QStringLiteral("Progress name"));
        SetCue(m_comboDoctor, QStringLiteral("Doctor name"));
        for (QWidget* w : std::initializer_list<QWidget*>{m_editName, m_dateBirthday, m_radioMale,
                                                          m_radioFemale, m_comboClinic})
            w->setEnabled(false);
        m_comboClinic->setEditText(patient.PatientClinic);
        break;
    // Updating a patient locks the progress, doctor, image and clinic controls and leaves the
    // progress and doctor texts empty.
    case CPatientInfoForm::kUpdatePatient:
        setWindowTitle(QStringLiteral("Update Patient Dialog"));
        m_btnOk->setText(QStringLiteral("Update"));
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_comboProcess, m_comboDoctor, m_btnBrowse, m_comboClinic})
            w->setEnabled(false);
        m_comboProcess->setEditText(QString());
        m_comboDoctor->setEditText(QString());
        m_comboClinic->setEditText(patient.PatientClinic);
        break;
    // Any other mode is a new patient: all three combos start with a cue.
    default:
        setWindowTitle(QStringLiteral("New Patient Dialog"));
        SetCue(m_comboProcess, QStringLiteral("Progress name"));
        SetCue(m_comboDoctor, QStringLiteral("Doctor name"));
        SetCue(m_comboClinic, QStringLiteral("Organization"));
        break;
    }
    return true;
}

void CPatientInfoDlg::SetCue(QComboBox* combo, const QString& cue) {
    // The cue is real edit text; if it is left untouched, currentText still returns it when OK is
    // pressed.
    combo->setProperty(kCueProperty, cue);
    combo->setEditText(cue);
}

bool CPatientInfoDlg::eventFilter(QObject* watched, QEvent* event) {
    // Only left-button presses are handled; every other event just passes through.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        QComboBox* combo = qobject_cast<QComboBox*>(watched);
        // A watched line edit is mapped to its parent combo.
        if (!combo && watched->parent())
            combo = qobject_cast<QComboBox*>(watched->parent());
        if (combo) {
            const QString cue = combo->property(kCueProperty).toString();
            // The text is cleared only while it still equals the cue, so typed text is kept. A
            // combo without a cue has an empty property and is never cleared.
            if (!cue.isEmpty() && combo->currentText() == cue)
                combo->setEditText(QString());
        }
    }
    // The event is passed on, not consumed, so the click still does its normal work in the combo.
    return QDialog::eventFilter(watched, event);
}

void CPatientInfoDlg::OnEnChangeName() {
    // The folder box follows the name because the folder path is derived from the record after the
    // name is set.
    m_form.SetName(m_editName->text());
    m_editFolder->setText(m_form.GetPatient().GetPatientDir());
}

void CPatientInfoDlg::OnBnClickedMale() {
    // "0" is male and "1" female, the same codes OnInitDialog reads.
    m_form.SetGender(QStringLiteral("0"));
}

void CPatientInfoDlg::OnBnClickedFemale() {
    m_form.SetGender(QStringLiteral("1"));
}

void CPatientInfoDlg::OnDtnDatetimechangeBirthday() {
    // The age text is recomputed from the birthday as DateText formats it.
    m_editAge->setText(CPatient::GetAgeFromBirthday(CPatientInfoForm::DateText(m_dateBirthday->date())));
}

// Has no body; the visit date is read only when OK is pressed.
void CPatientInfoDlg::OnDtnDatetimechangeDate() {}

void CPatientInfoDlg::OnBnClickedBrowse() {
    // A new patient's folder does not exist yet: the dialog starts in the data folder then.
    const QString folder = NearestExistingFolder(m_form.GetPatient().GetPatientDir());
    const QString filter =
        QStringLiteral("Patient jpeg image (*.jpg);;Patient bmp image (*.bmp);;Patient png image (*.png)");
    // m_imagePicker, when set, replaces the file dialog and gets the same folder and filter. An
    // empty path means nothing was picked and nothing changes.
    const QString path = m_imagePicker ? m_imagePicker(this, folder, filter)
                                       : QFileDialog::getOpenFileName(this, QString(), folder, filter);
    if (path.isEmpty())
        return;
    m_strImagePath = path;
    m_editImage->setText(path);
    DrawPreview();
}

void CPatientInfoDlg::DrawPreview() {
    if (m_strImagePath.isEmpty())
        return;
    // A file that QImage cannot load leaves the earlier preview in place, although the new path is
    // already stored.
    QImage image(m_strImagePath);
    if (!image.isNull())
        m_preview->setPixmap(QPixmap::fromImage(image));
}

void CPatientInfoDlg::OnBnClickedOk() {
    // All fields are read at once; a combo may still hold its cue text here.
    patient_form_input input;
    input.name = m_editName->text();
    input.birthday = m_dateBirthday->date();
    input.age = m_editAge->text();
    input.date = m_dateDate->date();
    input.processName = m_comboProcess->currentText();
    input.doctorName = m_comboDoctor->currentText();
    input.clinic = m_comboClinic->currentText();
    input.imagePath = m_strImagePath;
    // The adapter lives on the stack only for the duration of Accept.
    CMainFrameWindows windows;
    // When Accept returns false, the dialog stays open with its fields as they are.
    if (m_form.Accept(input, &windows))
        accept();
}

void CPatientInfoDlg::OnBnClickedCancel() {
    // The form's Cancel runs before the dialog closes as rejected.
    m_form.Cancel();
    QDialog::reject();
}

// Escape and the close button reach reject, so they run the same cancel path as the Cancel button.
void CPatientInfoDlg::reject() {
    OnBnClickedCancel();
}
