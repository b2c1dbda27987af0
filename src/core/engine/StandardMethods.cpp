// The names of the standard analysis methods by type.
#include "core/engine/StandardMethods.h"

namespace {

// One row per method, keyed by a single type bit, so a method's bit can be tested against a
// combined type mask.
constexpr standard_method_name kMethods[] = {
    {0x1, "Downs"},
    {0x2, "Tweed"},
    {0x4, "Steiner+Wits"},
    {0x8, "McNamara"},
    {0x10, "Ricketts(s1)"},
    {0x20, "West China"},
    {0x80, "Jarabak"},
    {0x100, "Zevra"},
    {0x200, "Peking University"},
    {0x400, "ABO"},
    {0x800, "KNU"},
    {0x1000, "SJTU"},
    {0x2000, "Jarabak(s)"},
    {0x4000, "Ricketts(s2)"},
    {0x8000, "Wuhan University"},
    {0x10000, "Zevra2"},
    {0x20000, "FACE"},
    {0x40000, "HX Function Analysis"},
    {0x80000, "Rondeau Analysis"},
    {0x100000, "MBT"},
    {0x200000, "Fastlight"},
    {0x400000, "Cervical measurement"},
};

} // namespace

// The span views static storage, so callers may keep it for the program's whole run.
std::span<const standard_method_name> StandardMethodTable() {
    // The array converts to a span of its full length, so a row added above needs no change here.
    return kMethods;
}
