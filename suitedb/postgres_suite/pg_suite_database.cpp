// The suite database on PostgreSQL: schema through the emitter, PL/pgSQL objects, copied demo data.
#include "suitedb/postgres_suite/pg_suite_database.h"

#include "suitedb/engine/native_statement.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"
#include "suitedb/objects/error_messages.h"
#include "suitedb/objects/schema_scripts.h"
#include "suitedb/postgres/pg_error.h"
#include "suitedb/postgres/pg_support.h"

#include <QTemporaryDir>

namespace korva::suitedb::postgres {

namespace {

// One value in COPY's text format.
void appendCopyText(QByteArray& line, const QString& text) {
    // Backslash, tab, line feed and carriage return have a meaning in COPY's text format, so they
    // go out as two-character escapes. A text that really reads \N becomes \\N and is not taken
    // for the null marker.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += QString(c).toUtf8();
        }
    }
}

// The bytes flag marks a bytea column: its values need the hex form, and one such column sends its
// whole table down the buffered path of copyEmbeddedSuiteData.
struct Column {
    QString name;
    bool bytes = false;
};

// pkg_erro.mensagem_erro's sentences, from the embedded engine's own table so both say the same.
QString withKnownErrorTexts(QString objects) {
    // Builds one WHEN arm per known code. An apostrophe in a sentence is doubled, since the text
    // lands inside a quoted SQL literal.
    QString cases;
    for (const KnownErrorText& known : knownErrorTexts())
        cases += QStringLiteral("      WHEN %1 THEN '%2'\n")
                     .arg(known.code)
                     .arg(QString::fromUtf8(known.text).replace(u'\'', QStringLiteral("''")));
    // The marker must match to the letter, with its six leading spaces and line end; otherwise
    // replace() changes nothing and raises no error.
    return objects.replace(QStringLiteral("      -- KNOWN ERROR TEXTS\n"), cases);
}

} // namespace

void createSuiteTables(PgConnection& owner) {
    for (const SchemaScript& script : schemaScripts())
        if (script.phase == SchemaPhase::Tables)
            owner.executeScript(script.text);
}

void createSuiteObjects(PgConnection& owner) {
    for (const SchemaScript& script : schemaScripts())
        if (script.phase == SchemaPhase::Indexes)
            owner.executeScript(script.text);
    // Must come before the REVOKE loop: REVOKE ON ALL ROUTINES reaches just the routines that
    // exist by then, and PostgreSQL lets PUBLIC execute a new function by default.
    owner.executeNative(withKnownErrorTexts(postgresResource("suite_objects.sql")));
    // Nothing for PUBLIC: the suite's roles get what its scripts grant them, nothing more.
    for (const QString& schema : owner.catalog().schemas) {
        const QString s = quoteIdentifier(schema);
        owner.executeNative(QStringLiteral("REVOKE ALL ON SCHEMA %1 FROM PUBLIC; REVOKE ALL ON ALL "
                                           "TABLES IN SCHEMA %1 FROM PUBLIC; REVOKE ALL ON ALL "
                                           "ROUTINES IN SCHEMA %1 FROM PUBLIC")
                                .arg(s));
    }
    // After the revokes, so that a right these scripts give to PUBLIC would not be taken away
    // again.
    for (const SchemaScript& script : schemaScripts())
        if (script.phase == SchemaPhase::Grants)
            owner.executeScript(script.text);
    // Runs once rows and indexes are there, so the planner's statistics describe the filled
    // tables.
    owner.executeNative(QStringLiteral("ANALYZE"));
    owner.refreshCatalog();
}

long long copyEmbeddedSuiteData(const QString& path, PgConnection& owner) {
    auto embedded = ServerSession::openAsOwner(path);
    // The server's own tables decide what is copied. Comparing the schema with its upper-case form
    // leaves out lower-case ones such as information_schema and pg_catalog; BASE TABLE leaves out
    // views.
    const auto tables = owner.executeNative(QStringLiteral(
        "SELECT c.table_schema, c.table_name, c.column_name, c.data_type "
        "  FROM information_schema.columns c JOIN information_schema.tables t "
        "    ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
        " WHERE t.table_type = 'BASE TABLE' AND c.table_schema = upper(c.table_schema) "
        "   AND c.table_schema !~ '^PG_' "
        " ORDER BY c.table_schema, c.table_name, c.ordinal_position"));
    std::map<QString, std::vector<Column>> columns; // "S.T"
    for (const auto& row : tables.rows)
        columns[row[0].toString() + u'.' + row[1].toString()].push_back(
            {row[2].toString(), row[3].toString() == QLatin1String("bytea")});
    long long copied = 0;
    // The SELECT and the COPY column list are both built from cols in the same order, so field i
    // of a row belongs to cols[i].
    for (const auto& [table, cols] : columns) {
        QStringList names, quoted;
        bool bytes = false;
        for (const Column& c : cols) {
            names.push_back(c.name);
            quoted.push_back(quoteIdentifier(c.name));
            bytes = bytes || c.bytes;
        }
        const QString copy =
            QStringLiteral("COPY %1.%2 (%3) FROM STDIN")
                .arg(quoteIdentifier(table.section(u'.', 0, 0)),
                     quoteIdentifier(table.section(u'.', 1)), quoted.join(QStringLiteral(", ")));
        // The embedded database has no schema level here: table T of schema S is read as S__T,
        // with column names unquoted, while COPY names it as quoted schema and table.
        const QString select = QStringLiteral("SELECT %1 FROM %2__%3")
                                   .arg(names.join(QStringLiteral(", ")), table.section(u'.', 0, 0),
                                        table.section(u'.', 1));
        if (bytes) {
            // Small registers with blobs: read whole.
            const data::ResultSet rows = embedded->executeNative(select);
            // The position lives outside the callback, which yields one line per call and returns
            // false once the rows are used up.
            std::size_t next = 0;
            copied += owner.copyIn(copy, [&](QByteArray& line) {
                if (next == rows.rows.size())
                    return false;
                const auto& row = rows.rows[next++];
                for (std::size_t i = 0; i < row.size(); ++i) {
                    if (i)
                        line += '\t';
                    // An unescaped \N is COPY's null, distinct from an empty field. For bytes,
                    // each character of the string counts as one byte, and the line carries two
                    // backslashes: COPY consumes one, leaving the \x that starts bytea's hex
                    // input. Bytes 01 AB are sent as \\x01ab.
                    if (row[i].isNull())
                        line += "\\N";
                    else if (cols[i].bytes)
                        line += "\\\\x" + row[i].toString().toLatin1().toHex();
                    else
                        appendCopyText(line, row[i].toString());
                }
                line += '\n';
                return true;
            });
            continue;
        }
        // Without blobs the rows are streamed: each callback steps the statement once, so the
        // table is never held whole in this function.
        NativeStatement run(*embedded, select.toStdString());
        copied += owner.copyIn(copy, [&](QByteArray& line) {
            if (!run.next())
                return false;
            for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
                if (i)
                    line += '\t';
                if (run.isNull(i))
                    line += "\\N";
                else
                    appendCopyText(line, run.exactText(i));
            }
            line += '\n';
            return true;
        });
    }
    return copied;
}

demo::DemoSummary createDemoDatabase(PgConnection& owner, const demo::DemoOptions& options,
                                     ServerCatalog& catalog) {
    // The folder and the embedded database in it are deleted when dir goes out of scope, so the
    // copy has to finish within this function.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw PgError(OraError::RecursiveSql,
                      QStringLiteral("no temporary folder for the generator"));
    const QString path = dir.filePath(QStringLiteral("suite.db"));
    // The generator runs before the first call on the server, so its failure leaves the server
    // untouched.
    const demo::DemoSummary summary = demo::createDemoDatabase(path, options, catalog);
    // The cluster's superuser makes the logins and the role; everything else is made by, and
    // belongs to, the suite's owner role, which is no superuser.
    owner.installSupport();
    // The lookup uses the lower-case name, as PostgreSQL stores it: KORVA_USER is found as
    // korva_user. If it exists, the statement is ALTER, which sets the new password; otherwise
    // CREATE.
    const auto role = [&](const QString& name, const QString& password, bool user) {
        const auto exists = owner.executeNative(
            QStringLiteral("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = $1"),
            {rtl::Variant::fromUString(name.toLower())});
        // One arg() call with four strings substitutes them in a single pass, so a %1 inside a
        // password stays as it is.
        owner.execute(
            QStringLiteral("%1 %2 %3 IDENTIFIED BY %4")
                .arg(exists.rows.empty() ? QStringLiteral("CREATE") : QStringLiteral("ALTER"),
                     user ? QStringLiteral("USER") : QStringLiteral("ROLE"), name, password),
            {});
        // A login made for another database of the cluster became a member when it was made.
        if (!exists.rows.empty())
            owner.executeNative(QStringLiteral("GRANT korva_session TO ") +
                                quoteIdentifier(name.toLower()));
    };
    role(QStringLiteral("demo"), options.userPassword, true);
    role(QStringLiteral("consulta"), options.userPassword, true);
    role(QStringLiteral("KORVA_USER"), options.rolePassword, false);
    // Roles are made before this switch because the owner role is no superuser. The result tells
    // whether the session's role changed and must be reset at the end.
    const bool changedRole = owner.becomeSuiteOwner();
    createSuiteTables(owner);
    // Needs the tables just made, and precedes createSuiteObjects so that the indexes are built
    // once over the loaded rows and the triggers do not fire for them.
    copyEmbeddedSuiteData(path, owner);
    owner.execute(QStringLiteral("GRANT KORVA_USER TO demo"), {});
    owner.execute(QStringLiteral("GRANT KORVA_USER TO consulta"), {});
    createSuiteObjects(owner);
    if (changedRole)
        owner.executeNative(QStringLiteral("RESET ROLE"));
    // The summary is the generator's own; the row count returned by the copy is not used.
    return summary;
}

} // namespace korva::suitedb::postgres
