// Any bytes as a point file: the reader must refuse them or read them without a fault, the tracing
// it reads must take the model's whole-tracing operations, and it must write out and read back.
#include "core/pointfile/PointFileReader.h"
#include "core/pointfile/PointFileWriter.h"
#include "core/tracing/CurvedObjectInfo.h"

#include <cstdlib>

namespace {

// Gives the renamed curve points a key, as the program's engine does.
class CFuzzEngine : public IPointFileEngine {
public:
    QString GetPointNameByIndex(int landmarkIndex) const override {
        return QStringLiteral("K%1").arg(landmarkIndex);
    }
    int GetMethodType(const QString&) const override { return 0x7FFFFF; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CFuzzEngine engine;
    PointFileSetEngine(&engine);

    point_file_content content;
    if (DecodePointFile(data, size, content) != PointFileReadOk || !content.tracing)
        return 0;
    CurvedObjectInfo& t = *content.tracing;

    // What the reader's callers do next with a tracing.
    t.SetScale(t.scale);
    const QRect bounds = t.GetBounds();
    const AnchorPoint* sella = t.FindPointByIndex(6, 1);
    t.UpdateDrive();

    // It writes out and reads back with the same contours.
    QByteArray out;
    if (EncodePointFile({&t}, content.view, t.scale, out) != PointFileWritten)
        std::abort();
    point_file_content back;
    if (DecodePointFile(reinterpret_cast<const uint8_t*>(out.constData()), size_t(out.size()), back) !=
            PointFileReadOk ||
        !back.tracing || back.tracing->objects.size() != t.objects.size())
        std::abort();
    // Keeps the lookups from being optimised away.
    volatile int sink = bounds.left() ^ bounds.bottom() ^ (sella ? sella->index : 0);
    (void)sink;
    return 0;
}
