// The schema scripts of the suite database, built into the library from suitedb/schema/.
#pragma once

#include <QString>
#include <vector>

namespace korva::suitedb {

enum class SchemaPhase {
    Tables,         // Oracle DDL: tables and views
    Indexes,        // Oracle DDL: indexes, created after a bulk load
    NativeTriggers, // SQLite's own dialect: the ledger's triggers
    Grants,         // Oracle DCL: what the suite's roles may do, once the roles exist
};

struct SchemaScript {
    QString name;
    SchemaPhase phase;
    QString text;
};

/// Every script, in file-name order.
const std::vector<SchemaScript>& schemaScripts();

} // namespace korva::suitedb
