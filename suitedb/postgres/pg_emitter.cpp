// PostgreSQL text of an Oracle-dialect syntax tree: types, queries and statements.
#include "suitedb/postgres/pg_emitter.h"

#include "suitedb/postgres/pg_emitter_writer.h"
#include "suitedb/postgres/pg_error.h"
#include "suitedb/sql/expression_types.h"
#include "suitedb/sql/printer.h"

namespace korva::suitedb::postgres {

using namespace sql;

// Records the full name and derives the shorter lookup key by cutting everything up to the first
// dot: "S.PKG.F" gives "PKG.F" and "S.F" gives "F". A name without a dot has no schema to drop, so
// it goes into the set alone.
void PgCatalog::addFunction(const QString& fullName) {
    functions.insert(fullName);
    const QString withoutSchema = fullName.section(u'.', 1);
    if (withoutSchema.isEmpty())
        return;
    // A name two schemas share is no longer unqualified; an empty entry marks that.
    auto [it, inserted] = unqualifiedFunctions.emplace(withoutSchema, fullName);
    // Adding the same full name again changes nothing. Once cleared, an entry stays cleared,
    // because a third schema's name also differs from the empty text. A reader of the map must
    // therefore take an empty value as ambiguous, not as a function name.
    if (!inserted && it->second != fullName)
        it->second.clear();
}

// Null means either an unknown table or an unknown column. The comparison is exact, so names must
// come in the case the catalog holds. The pointer leads into the catalog's own vector and must not
// be kept across a change of the catalog.
const PgCatalog::Column* PgCatalog::column(const QString& table, const QString& name) const {
    const auto t = columns.find(table);
    if (t == columns.end())
        return nullptr;
    for (const Column& c : t->second)
        if (c.name == name)
            return &c;
    return nullptr;
}

QString quoteIdentifier(const QString& name) {
    // The copy is needed because replace() edits in place. A name A"B comes out as "A""B".
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Type names are compared in upper case and exactly; a name that matches no branch throws rather
// than passing through to the server.
QString postgresType(const TypeName& t) {
    const QString& n = t.name;
    // A missing argument reads as empty text, so an index past the end is harmless.
    auto arg = [&](std::size_t i) { return i < t.arguments.size() ? t.arguments[i] : QString(); };
    if (n == QLatin1String("NUMBER") || n == QLatin1String("NUMERIC") ||
        n == QLatin1String("DECIMAL")) {
        // A bare NUMBER must stay unconstrained, since a precision without a scale means scale 0:
        // NUMBER(10) becomes numeric(10,0) and NUMBER(*,2) becomes numeric(38,2).
        if (t.arguments.empty())
            return QStringLiteral("numeric");
        const QString precision = arg(0) == QLatin1String("*") ? QStringLiteral("38") : arg(0);
        return QStringLiteral("numeric(%1,%2)")
            .arg(precision, t.arguments.size() > 1 ? arg(1) : QStringLiteral("0"));
    }
    // The server's own integer types would divide as integers, making 1/2 zero; numeric keeps the
    // fraction, as Oracle does, and has room for 38 digits.
    if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") ||
        n == QLatin1String("SMALLINT"))
        return QStringLiteral("numeric(38,0)");
    // Any precision given with FLOAT is dropped, and the binary types become decimal numeric too.
    if (n == QLatin1String("FLOAT") || n == QLatin1String("BINARY_DOUBLE") ||
        n == QLatin1String("BINARY_FLOAT"))
        return QStringLiteral("numeric");
    if (n == QLatin1String("VARCHAR2") || n == QLatin1String("VARCHAR") ||
        n == QLatin1String("NVARCHAR2"))
        return t.arguments.empty() ? QStringLiteral("varchar")
                                   : QStringLiteral("varchar(%1)").arg(arg(0));
    // A CHAR without a length is one character.
    if (n == QLatin1String("CHAR") || n == QLatin1String("NCHAR"))
        return QStringLiteral("char(%1)").arg(t.arguments.empty() ? QStringLiteral("1") : arg(0));
    // An Oracle DATE holds a time of day to the second, which the server's date type would lose.
    if (n == QLatin1String("DATE"))
        return QStringLiteral("timestamp(0)");
    if (n == QLatin1String("TIMESTAMP"))
        return QStringLiteral("timestamp");
    if (n == QLatin1String("CLOB") || n == QLatin1String("NCLOB") || n == QLatin1String("LONG"))
        return QStringLiteral("text");
    // bytea takes no length, so the n of RAW(n) is not carried over.
    if (n == QLatin1String("BLOB") || n == QLatin1String("RAW"))
        return QStringLiteral("bytea");
    throw PgError(OraError::Unimplemented, QStringLiteral("unimplemented feature: type ") + n);
}

namespace detail {

// Always throws, so a case that calls it needs no return or break after it.
void unimplemented(const QString& what) {
    throw PgError(OraError::Unimplemented, QStringLiteral("unimplemented feature: ") + what);
}

// In an INSERT ... SELECT the analysis gives an item the column it will fill, and the item is
// fitted to that column of insertTable_. An item without a target is written as a plain
// expression.
QString Emitter::selectItem(const Query& block, std::size_t index) {
    const SelectItem& i = block.items[index];
    const QString target = analysis().insertTarget(*i.expr);
    QString item = target.isEmpty() ? expr(*i.expr)
                                    : fitted(*i.expr, insertTable_, Identifier{target, true, {}});
    if (i.alias)
        item += alias(*i.alias);
    else if (i.expr->kind != Expr::Kind::Name && i.expr->kind != Expr::Kind::Star)
        // Oracle names an unaliased expression by its text.
        item += QStringLiteral(" AS ") + quoteIdentifier(columnHeading(i).left(63));
    return item;
}

// A SELECT without FROM yields one row on the server, so a lone, unaliased DUAL can be left out.
// With an alias, beside other tables or as SYS.DUAL it stays, and tableRef has a one-row sub-query
// for it.
QString Emitter::fromClause(const Query& q) {
    const bool onlyDual = q.from.size() == 1 && q.from[0]->kind == TableRef::Kind::Table &&
                          q.from[0]->table.joined() == QLatin1String("DUAL") && !q.from[0]->alias;
    return onlyDual ? QString() : SqlWriter::fromClause(q);
}

QString Emitter::rowLimit(const Query& q) {
    // The server takes an operator expression here only in parentheses.
    QString s;
    // Either part may stand alone. With both, the offset comes first, as in OFFSET 20 ROWS FETCH
    // FIRST 10 ROWS ONLY for rows 21 to 30.
    if (q.offset)
        s += QStringLiteral(" OFFSET ") + child(*q.offset, Precedence::Primary) +
             QStringLiteral(" ROWS");
    if (q.fetchFirst)
        s += QStringLiteral(" FETCH FIRST ") + child(*q.fetchFirst, Precedence::Primary) +
             QStringLiteral(" ROWS ONLY");
    return s;
}

QString Emitter::tableRef(const TableRef& t) {
    switch (t.kind) {
    case TableRef::Kind::Table:
        // Without an alias the sub-query is itself named "DUAL", so a column written DUAL.DUMMY
        // still resolves.
        if (t.table.joined() == QLatin1String("DUAL") ||
            t.table.joined() == QLatin1String("SYS.DUAL"))
            return QStringLiteral("(SELECT 'X'::varchar AS \"DUMMY\") AS ") +
                   (t.alias ? ident(*t.alias) : QStringLiteral("\"DUAL\""));
        break;
    // The counter gives unnamed sub-queries of one statement different names: SUBQUERY_1,
    // SUBQUERY_2 and so on.
    case TableRef::Kind::Subquery:
        // PostgreSQL wants a name for every sub-query in FROM.
        return u'(' + query(*t.query) + QStringLiteral(") AS ") +
               (t.alias ? ident(*t.alias)
                        : quoteIdentifier(QStringLiteral("SUBQUERY_%1").arg(++subqueryAliases_)));
    case TableRef::Kind::Join:
        break;
    }
    return SqlWriter::tableRef(t);
}

QString Emitter::insert(const InsertStatement& s) {
    QString t = QStringLiteral("INSERT INTO ") + tableName(s.table);
    if (s.alias)
        t += alias(*s.alias);
    if (!s.columns.empty())
        t += u' ' + idents(s.columns);
    // Every value is fitted to the column the analysis found for it.
    insertTable_ = s.table.joined();
    // insertTable_ must be set before query() runs, because selectItem reads it while the select
    // list is being written.
    if (s.query)
        return t + u' ' + query(*s.query);
    QStringList values;
    for (const ExprPtr& v : s.values) {
        const QString target = analysis().insertTarget(*v);
        values.push_back(target.isEmpty() ? expr(*v)
                                          : fitted(*v, insertTable_, Identifier{target, true, {}}));
    }
    return t + QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + u')';
}

// The server would read A.X on the left of SET as field X of a column A, so only the last part is
// written. The value is fitted by the table's name, not its alias.
QString Emitter::assignment(const UpdateStatement& s, const UpdateStatement::Assignment& a) {
    // The target column takes no qualifier here.
    return ident(a.column.parts.back()) + QStringLiteral(" = ") +
           fitted(*a.value, s.table.joined(), a.column.parts.back());
}

// Depends on keyTable_ and uniqueKeys_, which the CREATE TABLE case sets before the table's
// elements are written. For a table ORDERS the unnamed keys become SYS_C_ORDERS_PK,
// SYS_C_ORDERS_UK and then SYS_C_ORDERS_UK2. Named constraints, and those that are not keys, keep
// the base class's text.
QString Emitter::constraintName(const std::optional<Identifier>& name, bool primaryKey,
                                bool uniqueKey) {
    if (name || !(primaryKey || uniqueKey))
        return SqlWriter::constraintName(name, primaryKey, uniqueKey);
    // A key without a name is named as the embedded engine names it, SYS_C_<TABLE>_PK or _UK
    // (a further unique key _UK2, ...), so that ORA-00001 names the same object on both.
    const QString key =
        primaryKey
            ? QStringLiteral("SYS_C_%1_PK").arg(keyTable_)
            : QStringLiteral("SYS_C_%1_UK%2")
                  .arg(keyTable_, ++uniqueKeys_ > 1 ? QString::number(uniqueKeys_) : QString());
    return QStringLiteral("CONSTRAINT ") + quoteIdentifier(key) + u' ';
}

// Appends to `out` in the order the commands must run and never clears it, which lets a block
// gather the commands and flags of all its statements.
void Emitter::statementInto(const Statement& st, PgStatement& out) {
    switch (st.kind) {
    case Statement::Kind::Select:
        out.commands.push_back(command(query(*st.as<SelectStatement>().query)));
        return;
    case Statement::Kind::Insert:
        out.commands.push_back(command(insert(st.as<InsertStatement>())));
        return;
    case Statement::Kind::Update:
        out.commands.push_back(command(update(st.as<UpdateStatement>())));
        return;
    case Statement::Kind::Delete:
        out.commands.push_back(command(remove(st.as<DeleteStatement>())));
        return;
    case Statement::Kind::Block:
        // Nested blocks are flattened into the same list, so an inner block is no transaction of
        // its own.
        out.block = true;
        for (const StatementPtr& s : st.as<BlockStatement>().statements)
            statementInto(*s, out);
        return;
    case Statement::Kind::Call: {
        const auto& c = st.as<CallStatement>();
        // The call becomes a SELECT, so the name must resolve to a server function; an unresolved
        // one is refused here, before anything is sent.
        auto f = functionName(c.name, true);
        if (!f)
            throw PgError(OraError::InvalidIdentifier,
                          QStringLiteral("identifier '%1' must be declared").arg(c.name.joined()));
        out.commands.push_back(
            command(QStringLiteral("SELECT ") + *f + u'(' + list(c.args) + u')'));
        return;
    }
    // No command is added, so a COMMIT between two statements of a block does not split the
    // block's transaction.
    case Statement::Kind::Null:
    case Statement::Kind::Transaction:
    case Statement::Kind::Ignored:
        // Every statement commits by itself; GRANT, REVOKE and COMMENT are not kept.
        return;
    case Statement::Kind::CreateTable: {
        const auto& s = st.as<CreateTableStatement>();
        // Rows that vanish at every commit would vanish after each statement here.
        if (s.globalTemporary && s.onCommit != CreateTableStatement::OnCommit::PreserveRows)
            unimplemented(QStringLiteral("temporary table without ON COMMIT PRESERVE ROWS"));
        out.changesCatalog = true;
        // The schema's command has to precede the one that creates the table in it.
        createSchemaOf(s.name, out);
        keyTable_ = s.name.parts.back().text;
        uniqueKeys_ = 0;
        // Both key fields are reset just before this, so the numbering of unnamed unique keys
        // starts again for each table, even when one block creates several.
        const QString definition = tableElements(s);
        if (!s.globalTemporary) {
            out.commands.push_back(
                command(QStringLiteral("CREATE TABLE ") + tableName(s.name) + u' ' + definition));
            return;
        }
        // A session-private table: its definition is kept, and every session makes its own.
        const QString name = s.name.joined();
        // Creating the table again replaces the registered definition instead of failing on the
        // duplicate name.
        out.commands.push_back(command(
            QStringLiteral(
                "INSERT INTO %1.temporary_table (table_name, definition) VALUES (%2, %3) "
                "ON CONFLICT (table_name) DO UPDATE SET definition = EXCLUDED.definition")
                .arg(QLatin1String(supportSchema), quotedText(name), quotedText(definition))));
        // A temporary table cannot be put in a named schema, so the whole Oracle name is quoted as
        // one identifier: S.T becomes "S.T", dot included. A table this session already has is
        // left as it is.
        out.commands.push_back(command(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") +
                                       quoteIdentifier(name) + u' ' + definition));
        return;
    }
    case Statement::Kind::CreateIndex: {
        const auto& s = st.as<CreateIndexStatement>();
        out.changesCatalog = true;
        // Only the last part of the index name is used, because the server puts an index in its
        // table's schema and accepts no schema here.
        out.commands.push_back(
            command(createIndexText(s, ident(s.name.parts.back()), tableName(s.table), true)));
        return;
    }
    case Statement::Kind::CreateView: {
        const auto& s = st.as<CreateViewStatement>();
        out.changesCatalog = true;
        createSchemaOf(s.name, out);
        const QString columns = s.columns.empty() ? QString() : u' ' + idents(s.columns);
        // With OR REPLACE the server lets a view gain columns only at the end; a changed name,
        // type or order of the existing ones is an error.
        out.commands.push_back(command(QStringLiteral("CREATE ") +
                                       (s.orReplace ? QStringLiteral("OR REPLACE ") : QString()) +
                                       QStringLiteral("VIEW ") + tableName(s.name) + columns +
                                       QStringLiteral(" AS ") + query(*s.query)));
        return;
    }
    case Statement::Kind::Drop: {
        const auto& s = st.as<DropStatement>();
        out.changesCatalog = true;
        // The sequence's name travels as a text literal, since the support procedure takes it as
        // an argument.
        if (s.what == QLatin1String("SEQUENCE")) {
            // ORA-02289 rather than the server's "relation does not exist".
            out.commands.push_back(
                command(QStringLiteral("CALL %1.drop_sequence(%2)")
                            .arg(QLatin1String(supportSchema), quotedText(dottedName(s.name)))));
            return;
        }
        const QString what =
            s.what == QLatin1String("INDEX") ? dottedName(s.name) : tableName(s.name);
        out.commands.push_back(command(QStringLiteral("DROP ") + s.what + u' ' + what +
                                       (s.cascade ? QStringLiteral(" CASCADE") : QString())));
        return;
    }
    case Statement::Kind::Truncate:
        out.commands.push_back(command(QStringLiteral("TRUNCATE TABLE ") +
                                       tableName(st.as<TruncateStatement>().table)));
        return;
    // PgConnection runs these from the tree before emitting, so they arrive here only from within
    // a block or from a direct caller of emitPostgres.
    case Statement::Kind::Account:
    case Statement::Kind::AlterSession:
    case Statement::Kind::SetRole:
        unimplemented(QStringLiteral("session statement inside a block"));
    case Statement::Kind::CreateSequence: {
        // A name a table or another sequence has is ORA-00955, as the server's relations share
        // one namespace per schema as Oracle's objects do.
        const auto& s = st.as<CreateSequenceStatement>();
        out.changesCatalog = true;
        createSchemaOf(s.name, out);
        QString t = QStringLiteral("CREATE SEQUENCE ") + dottedName(s.name);
        // With both options left out the server starts at 1 and steps by 1, as Oracle does.
        if (s.incrementBy)
            t += QStringLiteral(" INCREMENT BY ") + *s.incrementBy;
        if (s.startWith)
            t += QStringLiteral(" START WITH ") + *s.startWith;
        out.commands.push_back(command(t));
        return;
    }
    }
}

// The analysis must come first: it may rewrite the tree, and insert() and selectItem() ask it for
// the target columns.
PgStatement Emitter::statement(Statement& s) {
    analyseStatement(s, *this);
    PgStatement out;
    statementInto(s, out);
    return out;
}

} // namespace detail

// Each call has an Emitter of its own, so alias numbers, key numbers and the insert table never
// carry over from one statement to the next.
PgStatement emitPostgres(Statement& statement, const PgCatalog& catalog) {
    return detail::Emitter(catalog).statement(statement);
}

} // namespace korva::suitedb::postgres
