// libFuzzer target of the Oracle-dialect parser, printer, analysis stage and SQLite emitter: no
// crash, no hang, a stable round trip, and a translation or a server error for every text.
#include "tests/engine/emitter_check.h"
#include "tests/sql/round_trip_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192)
        return 0; // longer texts only slow the search down
    const QString sql =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString fault = korva::suitedb::sql::check::roundTripFault(sql);
    if (fault.isEmpty())
        fault = korva::suitedb::test::emitterFault(sql);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", fault.toUtf8().constData());
        std::abort();
    }
    return 0;
}
