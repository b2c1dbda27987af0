// Any bytes as a norm sample workbook: the import refuses them with a message or takes what they
// hold, reading only the cells the file stores, and a refused file leaves the sets as they were.
#include "core/base/AppPaths.h"
#include "core/engine/CephEngine.h"
#include "core/platform/Messages.h"
#include "core/report/SampleSets.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

// Messages and questions go nowhere: no person is there to read them.
class CQuietSink : public IMessageSink {
public:
    void Show(const QString&) override {}
    bool Confirm(const QString&) override { return false; }
    CYesNoCancel AskYesNoCancel(const QString&) override { return CYesNoCancel::Cancel; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CQuietSink sink;
    // A data folder of the run's own, whose measurement database takes what an import stores.
    static const QString folder =
        QDir::tempPath() + QStringLiteral("/zevra-fuzz-sample-%1/").arg(static_cast<long long>(getpid()));
    static const bool ready = [] {
        SetMessageSink(&sink);
        QDir().mkpath(folder + QStringLiteral("measurement"));
        AppConfigRecord().PatientsDir = folder;
        return true;
    }();
    static CCephEngine engine;
    static const QString path = folder + QStringLiteral("sample.xls");
    (void)ready;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    std::vector<sample_result_desc> sets;
    const int result = ImportSampleWorkbook(engine, path, sets);
    // Nothing taken: the sets stay as they were (here: none).
    if (result <= 0 && !sets.empty())
        std::abort();
    return 0;
}
