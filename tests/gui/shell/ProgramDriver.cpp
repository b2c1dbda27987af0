// The whole program, started as its own process by the start-up tests, with a scripted user in
// place of a person: the program's own run with its real windows, each window answered as it shows.
// One line on standard output for every window it answers, so the test can follow and judge.
//
//   zevra_test_program --server HOST --user NAME --password TEXT --keep-alive-ms N --sign-ins in,exit
//
// --sign-ins: what to do at each showing of the sign-in dialog ("in": sign in, "exit": Exit).
// Message boxes are answered with their first button; the patient browser is left open.
#include "core/app/PlovitanApp.h"
#include "core/platform/Settings.h"
#include "gui/cloud/LoginDlg.h"
#include "gui/patient/PatientSearchDlg.h"
#include "gui/shell/ProgramStart.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class CScriptedUser : public QObject {
public:
    CScriptedUser(QString user, QString password, QStringList signIns)
        : m_user(std::move(user)), m_password(std::move(password)), m_signIns(std::move(signIns)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        // Answered once its own loop runs: the show comes before the dialog's exec waits.
        if (auto* box = qobject_cast<QMessageBox*>(window))
            QTimer::singleShot(0, box, [box] { AnswerMessage(box); });
        else if (auto* signIn = qobject_cast<CLoginDlg*>(window))
            QTimer::singleShot(0, signIn, [this, signIn] { AnswerSignIn(signIn); });
        else if (qobject_cast<CPatientSearchDlg*>(window))
            Say(QStringLiteral("patient list"));
        return false;
    }

private:
    static void AnswerMessage(QMessageBox* box) {
        Say(QStringLiteral("message: ") + box->text());
        const QList<QAbstractButton*> buttons = box->buttons();
        if (!buttons.isEmpty())
            buttons.front()->click();
    }

    void AnswerSignIn(CLoginDlg* dlg) {
        const QString step = m_signIns.isEmpty() ? QStringLiteral("exit") : m_signIns.takeFirst();
        Say(QStringLiteral("sign-in: ") + step);
        if (step == QLatin1String("in")) {
            const QPointer<CLoginDlg> guard(dlg);
            dlg->UserBox()->setEditText(m_user);
            dlg->PasswordBox()->setText(m_password);
            dlg->SignInButton()->click();
            if (!guard || !guard->isVisible())
                return;
            Say(QStringLiteral("sign-in refused")); // its message was answered; nothing more to try
        }
        dlg->ExitButton()->click();
    }

    QString m_user;
    QString m_password;
    QStringList m_signIns;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption server(QStringLiteral("server"), QString(), QStringLiteral("host"));
    const QCommandLineOption user(QStringLiteral("user"), QString(), QStringLiteral("name"));
    const QCommandLineOption password(QStringLiteral("password"), QString(), QStringLiteral("text"));
    const QCommandLineOption keepAlive(QStringLiteral("keep-alive-ms"), QString(), QStringLiteral("ms"));
    const QCommandLineOption signIns(QStringLiteral("sign-ins"), QString(), QStringLiteral("steps"));
    parser.addOptions({server, user, password, keepAlive, signIns});
    parser.process(app);

    // Where an installation names its service.
    OpenProfile()->setValue(QStringLiteral("Cloud/DefaultServerHost"), parser.value(server));
    if (parser.isSet(keepAlive))
        theApp.m_nKeepAliveIntervalMs = parser.value(keepAlive).toInt();
    CScriptedUser scripted(parser.value(user), parser.value(password),
                           parser.value(signIns).split(QLatin1Char(','), Qt::SkipEmptyParts));
    app.installEventFilter(&scripted);

    RegisterProgramWindows();
    const int code = RunProgram(app);
    Say(QStringLiteral("ended: %1").arg(code));
    return code;
}
