// The demo suite database: deterministic, believable data made from a seed and a size.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace korva::suitedb {
class ServerCatalog;
}

namespace korva::suitedb::demo {

/// Small: a few thousand movements over 2024. Large100k and Large1m: that many movements over
/// 2023 and 2024, for benchmarks.
enum class DemoSize { Small, Large100k, Large1m };

/// "small", "100k" or "1m"; nullopt for anything else.
std::optional<DemoSize> parseDemoSize(const QString& text);

struct DemoOptions {
    DemoSize size = DemoSize::Small;
    std::uint64_t seed = 1;
    /// Password of the demo logins "demo" and "consulta", and of the role KORVA_USER. They are
    /// stored only as hashes.
    QString userPassword;
    QString rolePassword;
};

/// Counts of what was made, for the caller's summary.
struct DemoSummary {
    long long movements = 0;
    long long materials = 0;
    long long entryNotes = 0;
};

/// Creates a new suite database file at `path` (fails when the file exists) holding the demo
/// data. `catalog` must hold registerSuiteObjects(). The same size and seed give the same data.
/// The whole load is one transaction; indexes and triggers are created after it.
DemoSummary createDemoDatabase(const QString& path, const DemoOptions& options,
                               ServerCatalog& catalog);

/// As createDemoDatabase(), into a temporary file beside `path` that takes its name only when the
/// database is complete and its write-ahead log folded in: a failure (a full disk) or an
/// interrupted run leaves nothing at `path`. The file stays its owner's alone. Fails when
/// `path` exists.
DemoSummary createDemoDatabaseFile(const QString& path, const DemoOptions& options,
                                   ServerCatalog& catalog);

} // namespace korva::suitedb::demo
