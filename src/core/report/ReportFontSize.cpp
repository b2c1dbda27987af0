// Font-size searches of the result views and the PDF report.
#include "core/report/ReportFontSize.h"

#include "core/engine/CephEngine.h"

// previous starts at the first size, so when 8 already reaches the target the result is 8 rather
// than some smaller size outside the list.
int SearchListFontSize(const std::function<double(int size)>& widthAt, double target) {
    int previous = kReportFontSizes.front();
    for (int size : kReportFontSizes) {
        // For a target of 100 with widths of 90 at 12 and 105 at 14, size 14 is the first to reach
        // it, so 12 is returned.
        if (widthAt(size) >= target)
            return previous;
        previous = size;
    }
    return kReportFontSizes.back();
}

int SearchPdfFontSize(const std::function<double(int size)>& widthAt, double target) {
    for (int s = 1; s < 600; ++s)
        if (widthAt(s) >= target)
            return s == 1 ? 1 : s - 1;
    return 20;
}

QString WidestMeasureName(const CCephEngine& engine, const std::function<double(const QString&)>& widthOf) {
    // An empty catalogue returns this empty string.
    QString widest;
    // Starting below zero means even a first name that measures zero wide is taken.
    double widestWidth = -1;
    const int rows = static_cast<int>(engine.m_measures.size());
    for (int i = 0; i < rows; ++i) {
        QString name;
        engine.GetMeasureName(i, name);
        const double w = widthOf(name);
        // Using >= lets a later name of equal width replace the earlier one.
        if (w >= widestWidth) {
            widestWidth = w;
            widest = name;
        }
    }
    return widest;
}

QString HeaderSampleLine() {
    return QStringLiteral("Birthday: 1993-01-01  ") + QStringLiteral("Gender: Female  ") +
           QStringLiteral("Progress: Progress III");
}
