// Path and age rules of a patient record.
#include "core/database/Patient.h"

#include "core/base/AppPaths.h"
#include "core/base/Lang.h"

#include <QDate>

#include <cstdlib>

QString CPatient::GetPatientDir() const {
    return GetUserDataFolder() + PatientName;
}

QString CPatient::GetSuperimposeDir() const {
    return GetPatientDir() + LangText(QStringLiteral("/叠加/"), QStringLiteral("/Superimposition/"));
}

QString CPatient::GetResultCompareDir() const {
    return GetPatientDir() + LangText(QStringLiteral("/结果比较/"), QStringLiteral("/ResultCompare/"));
}

QString CPatient::GetAgeFromBirthday(const QString& birthday) {
    return GetAgeFromBirthday(birthday, QDate::currentDate().year());
}

QString CPatient::GetAgeFromBirthday(const QString& birthday, int currentYear) {
    // Leading digits of the first four characters, as a C integer conversion reads them.
    const long year =
        birthday.size() == 10 ? std::strtol(birthday.left(4).toUtf8().constData(), nullptr, 10) : 0;
    const long age = currentYear - year;
    return QString::number(age < 0 ? 0 : age);
}
