// The SQLite emitter's statements: DML, blocks, schema, account and session statements.
#include "suitedb/engine/sqlite_emitter.h"

#include "suitedb/engine/server_error.h"
#include "suitedb/sql/function_catalogue.h"
#include "suitedb/sql/parser.h"
#include "suitedb/sql/printer.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace korva::suitedb::detail {

using namespace sql;

namespace {

// The name KORVA_ENGINE_SEQUENCES keeps a sequence under, ready for a SQL text.
QString sequenceName(const QualifiedName& name) {
    // A quote in the name is doubled because every caller puts the result between single quotes:
    // O'X goes into the text as O''X. The enclosing quotes are the caller's to write.
    return name.joined().replace(u'\'', QStringLiteral("''"));
}

} // namespace

// ---------------------------------------------------------------- DML

QString SqliteEmitter::fitted(const Expr& written, const QString& table, const QString& column) {
    // The declared Oracle type, as SQLite keeps it: "NUMBER(15,2)", "VARCHAR2(40)", "DATE".
    static const QRegularExpression typePattern(
        QStringLiteral("^\\s*([A-Z0-9_]+)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+)\\s*)?\\))?"));
    // The pattern knows capitals only, hence toUpper. "NUMBER(15,2)" gives NUMBER, 15 and 2;
    // "VARCHAR2(40)" gives VARCHAR2 and 40 with no third capture.
    const QString declared = declaredType(table, column).toUpper();
    const auto m = typePattern.match(declared);
    // Without a type name there is nothing to fit to, so the value goes out as written. Every path
    // through this method writes the expression exactly once, which matters because writing also
    // records things in tr_, such as bind names.
    if (!m.hasMatch())
        return expr(written);
    const QString type = m.captured(1);
    // The column's name as a SQL string literal, the last argument of the fitting functions: table
    // HR__EMP and column sal give 'HR.EMP.SAL'.
    const QString oracleName = QStringLiteral("'%1.%2'").arg(
        QString(table).replace(QStringLiteral("__"), QStringLiteral(".")), column.toUpper());
    const QString nullText = QStringLiteral("NULL");
    if (type == QLatin1String("DATE"))
        return QStringLiteral("KORVA_TO_DATE(%1)").arg(expr(written));
    if (declaredValueType(type) == ValueType::Number) {
        // KORVA_FIT_NUMBER(value, precision, scale, name): NUMBER(p) has scale 0, NUMBER and
        // FLOAT neither.
        QString precision = nullText, scale = nullText;
        // NUMBER(15,2) passes 15 and 2, NUMBER(5) passes 5 and 0, and a bare NUMBER passes NULL
        // for both. hasCaptured tells an absent scale from a written one, so NUMBER(5,-2) keeps
        // its -2.
        if (type == QLatin1String("NUMBER") || type == QLatin1String("NUMERIC") ||
            type == QLatin1String("DECIMAL") || type == QLatin1String("DEC")) {
            precision = m.hasCaptured(2) ? m.captured(2) : nullText;
            scale = m.hasCaptured(3)   ? m.captured(3)
                    : m.hasCaptured(2) ? QStringLiteral("0")
                                       : nullText;
        } else if (type == QLatin1String("INTEGER") || type == QLatin1String("INT") ||
                   type == QLatin1String("SMALLINT")) {
            // The integer types round to a whole number but set no limit on the digits: precision
            // stays NULL.
            scale = QStringLiteral("0");
        }
        // A number is written through exactOperand and not expr, so this branch has to return
        // before the plain expr call below.
        return QStringLiteral("KORVA_FIT_NUMBER(%1, %2, %3, %4)")
            .arg(exactOperand(written), precision, scale, oracleName);
    }
    const QString value = expr(written);
    if (type == QLatin1String("VARCHAR2") || type == QLatin1String("VARCHAR") ||
        type == QLatin1String("CHAR") || type == QLatin1String("NVARCHAR2") ||
        type == QLatin1String("NCHAR")) {
        // Without a length, a type name ending in CHAR (CHAR, NCHAR, VARCHAR) counts as length 1.
        // VARCHAR2 and NVARCHAR2 end in 2, so their length stays empty and the value is not
        // fitted.
        const QString length = m.hasCaptured(2)                       ? m.captured(2)
                               : type.endsWith(QLatin1String("CHAR")) ? QStringLiteral("1")
                                                                      : QString();
        // The choice between KORVA_FIT_CHAR and KORVA_FIT_TEXT rests on the whole declared text,
        // length included, not on the bare type name in `type`.
        if (!length.isEmpty())
            return QStringLiteral("KORVA_FIT_%1(%2, %3, %4)")
                .arg(declaredCharLength(declared) > 0 ? QStringLiteral("CHAR")
                                                      : QStringLiteral("TEXT"),
                     value, length, oracleName);
    }
    // Types with no rule above, and strings without a length, keep the value as written.
    return value;
}

Translation SqliteEmitter::select(const SelectStatement& s) {
    tr_.kind = Kind::Query;
    tr_.statements.push_back(query(*s.query));
    // A set operation's columns are named by its first block.
    const Query* first = s.query.get();
    // Set operations nest to the left: for (A UNION B) MINUS C the walk goes from the MINUS to the
    // UNION and stops at A.
    while (first->isSetOperation())
        first = first->left.get();
    // A star stands for a number of columns not known here, so a single one leaves the headings
    // empty altogether; a partial list would no longer line up with the result's columns.
    if (std::none_of(first->items.begin(), first->items.end(),
                     [](const SelectItem& i) { return i.expr->kind == Expr::Kind::Star; }))
        for (const SelectItem& i : first->items)
            tr_.headings.push_back(columnHeading(i));
    return tr_;
}

QString SqliteEmitter::insert(const InsertStatement& s) {
    use(s.table, "INSERT");
    // The target must exist already: passing false keeps an INSERT from registering a new schema,
    // which only DDL may do.
    const QString table = objectName(s.table, false);
    QString out = QStringLiteral("INSERT INTO ") + table;
    if (!s.columns.empty())
        out += u' ' + idents(s.columns);
    // Every value is fitted to the column the analysis found for it.
    insertTable_ = table;
    // insertTable_ has to be set before the query is written, since selectItem reads it to fit
    // each select item that the analysis has tied to a target column.
    if (s.query)
        return out + u' ' + query(*s.query);
    QStringList values;
    for (const ExprPtr& v : s.values) {
        // An empty answer means the analysis found no column for this value, which is then written
        // unfitted.
        const QString column = analysis().insertTarget(*v);
        values.push_back(column.isEmpty() ? expr(*v) : fitted(*v, table, column));
    }
    return out + QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + u')';
}

QString SqliteEmitter::update(const UpdateStatement& s) {
    use(s.table, "UPDATE");
    // dmlTarget_ points into the statement and is no copy, so the statement must live for as long
    // as the emitter writes. emitStatement holds it until run has returned.
    dmlTarget_ = &s.table;
    return SqlWriter::update(s);
}

QString SqliteEmitter::remove(const DeleteStatement& s) {
    use(s.table, "DELETE");
    dmlTarget_ = &s.table;
    return SqlWriter::remove(s);
}

QString SqliteEmitter::targetAlias(const Identifier& a) {
    // SQLite's UPDATE and DELETE take an alias for the target only after AS, while Oracle writes
    // it without.
    return QStringLiteral(" AS ") + ident(a);
}

QString SqliteEmitter::assignment(const UpdateStatement& s, const UpdateStatement::Assignment& a) {
    // SQLite's SET wants a bare column name, so a qualifier is dropped: E.SAL = 5 assigns to SAL.
    // The value is then fitted to that column's declared type, as in an INSERT.
    const Identifier& column = a.column.parts.back();
    return ident(column) + QStringLiteral(" = ") +
           fitted(*a.value, objectName(s.table, false), column.text);
}

// ---------------------------------------------------------------- blocks

QString SqliteEmitter::procedureCall(CallStatement& s) {
    const QString name = s.name.joined();
    // With no catalog in the context, every name counts as undeclared and gets the same PLS-00201
    // as an unknown one.
    const ServerCatalog::Entry* entry = ctx_.catalog ? ctx_.catalog->find(name) : nullptr;
    if (!entry)
        throw ServerError(OraError::NotDeclared,
                          QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
    if (!entry->isProcedure)
        throw ServerError(
            OraError::NotDeclared,
            QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(name));
    // Each object is listed once however often the block calls it, and under the catalog's name,
    // not the spelling of the call.
    if (!tr_.calledObjects.contains(entry->name))
        tr_.calledObjects.push_back(entry->name);
    useCatalogEntry(entry->name);
    // SQLite has no CALL: the procedure is a SQL function, and selecting it runs it.
    return QStringLiteral("SELECT ") + sqliteName(entry->name) + u'(' + list(s.args) + u')';
}

Translation SqliteEmitter::block(BlockStatement& b) {
    // The texts are gathered here and replace tr_.statements as a whole at the end. The writers
    // called below therefore return their text; anything they pushed to tr_.statements themselves
    // would be lost.
    std::vector<QString> statements;
    for (StatementPtr& s : b.statements) {
        switch (s->kind) {
        // NULL writes nothing, so a block made only of NULL statements ends with an empty
        // statement list.
        case Statement::Kind::Null:
            break;
        case Statement::Kind::Transaction:
            // No break follows: the code counts on refuseAt never returning, or control would run
            // into the INSERT case with a statement of another type.
            refuseAt(QStringLiteral("%1 inside a block")
                         .arg(s->as<TransactionStatement>().commit ? u"COMMIT" : u"ROLLBACK"),
                     s->pos);
        case Statement::Kind::Insert:
            statements.push_back(insert(s->as<InsertStatement>()));
            break;
        case Statement::Kind::Update:
            statements.push_back(update(s->as<UpdateStatement>()));
            break;
        case Statement::Kind::Delete:
            statements.push_back(remove(s->as<DeleteStatement>()));
            break;
        case Statement::Kind::Call:
            statements.push_back(procedureCall(s->as<CallStatement>()));
            break;
        default:
            refuseAt(QStringLiteral("this statement inside a block"), s->pos);
        }
    }
    tr_.kind = Kind::Block;
    tr_.statements = std::move(statements);
    return tr_;
}

// ---------------------------------------------------------------- schema statements

namespace {

// Counts the schema expression being written.
struct SchemaExpression {
    // The destructor takes the count back even when writing the expression throws. A counter,
    // unlike a flag, stays right when one schema expression is opened within another.
    explicit SchemaExpression(int& depth) : depth_(depth) { ++depth_; }
    ~SchemaExpression() { --depth_; }
    // A copy would lower the count a second time, so there are none.
    SchemaExpression(const SchemaExpression&) = delete;
    SchemaExpression& operator=(const SchemaExpression&) = delete;

private:
    int& depth_;
};

} // namespace

void SqliteEmitter::allowedInSchema(const QString& name, bool serverObject) const {
    // Outside a DEFAULT, a constraint or an index nothing is restricted here; the count is above
    // zero only while a SchemaExpression is alive.
    if (schemaExpressions_ == 0)
        return;
    // As Oracle: no stored function in a DEFAULT or a CHECK. Anything else that is not one of
    // the dialect's own functions (SQLite's, the engine's) does not exist there.
    if (serverObject)
        throw ServerError(OraError::NotAllowedHere,
                          QStringLiteral("procedure, function, package, or type is not allowed "
                                         "here"));
    // These names are let through even if builtinFunction does not list them. The comparison is
    // case-sensitive, so the name must come in capitals.
    static const QStringList rewritten{QStringLiteral("DECODE"),  QStringLiteral("NVL"),
                                       QStringLiteral("NVL2"),    QStringLiteral("TRIM"),
                                       QStringLiteral("EXTRACT"), QStringLiteral("LISTAGG"),
                                       QStringLiteral("GROUPING")};
    if (!sql::builtinFunction(name) && !rewritten.contains(name))
        throw ServerError(OraError::InvalidIdentifier,
                          QStringLiteral("\"%1\": invalid identifier").arg(name));
}

QString SqliteEmitter::defaultValue(const Expr& e) {
    SchemaExpression inSchema(schemaExpressions_);
    // SQLite accepts a DEFAULT that is more than a literal or a signed number only in parentheses,
    // so they are put around every one.
    return u'(' + expr(e) + u')';
}

QString SqliteEmitter::columnConstraint(const ColumnConstraint& c) {
    // A key of another's table is theirs to give (Oracle's REFERENCES, which this engine never
    // grants): it would let the referencing table's owner refuse their deletes.
    if (c.kind == ColumnConstraint::Kind::References)
        use(c.refTable, "REFERENCES");
    SchemaExpression inSchema(schemaExpressions_);
    return SqlWriter::columnConstraint(c);
}

QString SqliteEmitter::tableConstraint(const TableConstraint& c) {
    // The table-level form of the check in columnConstraint: both ways of writing a foreign key
    // must ask for the same privilege.
    if (c.kind == TableConstraint::Kind::ForeignKey)
        use(c.refTable, "REFERENCES");
    SchemaExpression inSchema(schemaExpressions_);
    return SqlWriter::tableConstraint(c);
}

Translation SqliteEmitter::createTable(CreateTableStatement& s) {
    tr_.kind = Kind::Ddl;
    const QString name = objectName(s.name, true);
    // A SQLite temporary table keeps its rows across commits, which matches PRESERVE ROWS only. ON
    // COMMIT DELETE ROWS, or no clause at all, is refused.
    if (s.globalTemporary && s.onCommit != CreateTableStatement::OnCommit::PreserveRows)
        refuseAt(QStringLiteral("temporary table without ON COMMIT PRESERVE ROWS"), s.pos);
    const QString body = tableElements(s);
    if (s.globalTemporary) {
        // A SQLite TEMP table exists only in the connection that creates it, so its name and DDL
        // are also kept apart from the statement list.
        tr_.gttName = sqliteIdentity(name);
        tr_.gttDdl = QStringLiteral("CREATE TEMP TABLE %1 %2").arg(name, body);
        tr_.statements.push_back(tr_.gttDdl);
    } else {
        tr_.statements.push_back(QStringLiteral("CREATE TABLE %1 %2").arg(name, body));
    }
    return tr_;
}

Translation SqliteEmitter::createIndex(CreateIndexStatement& s) {
    tr_.kind = Kind::Ddl;
    const QString name = objectName(s.name, true);
    const QString table = objectName(s.table, true);
    // An index may be on expressions, so these fall under allowedInSchema too: a stored function
    // in one is refused.
    SchemaExpression inSchema(schemaExpressions_);
    // SQLite's index columns take no NULLS FIRST/LAST.
    tr_.statements.push_back(SqlWriter::createIndexText(s, name, table, false));
    return tr_;
}

Translation SqliteEmitter::createView(CreateViewStatement& s) {
    tr_.kind = Kind::Ddl;
    const QString name = objectName(s.name, true);
    // SQLite has no CREATE OR REPLACE VIEW. The old view is dropped by a statement of its own,
    // which must stand before the CREATE in the list.
    if (s.orReplace)
        tr_.statements.push_back(QStringLiteral("DROP VIEW IF EXISTS %1").arg(name));
    const QString body = query(*s.query);
    // Bind names are collected while the query is written, so this test works only after the call
    // to query above.
    if (!tr_.bindNames.isEmpty())
        throw ServerError(
            OraError::BindInDdl,
            QStringLiteral("bind variables not allowed for data definition operations"));
    tr_.statements.push_back(
        QStringLiteral("CREATE VIEW %1%2 AS %3")
            .arg(name, s.columns.empty() ? QString() : u' ' + idents(s.columns), body));
    return tr_;
}

Translation SqliteEmitter::createSequence(CreateSequenceStatement& s) {
    // A sequence is a row of the engine's table; KORVA_NEXTVAL and KORVA_CURRVAL read it.
    tr_.kind = Kind::Ddl;
    // The returned name is not needed. The call is made for its effects: it refuses a malformed or
    // engine-owned name, records the DDL use and registers a schema not seen before.
    objectName(s.name, true);
    tr_.engineObject = s.name.joined();
    // Oracle's tables, views and sequences share one namespace per schema.
    QStringList sqliteName;
    // Two spellings are in play: HR.SEQ is the key of the sequence's row, while HR__SEQ is the
    // form a table or view of that name would have in SQLite, and the name check needs the latter.
    for (const Identifier& p : s.name.parts)
        sqliteName.push_back(p.text);
    // The check precedes the INSERT because SQLite itself sees no clash between a row in this
    // table and a table or view.
    tr_.statements.push_back(
        QStringLiteral("SELECT KORVA_SEQUENCE_NAME_FREE('%1')")
            .arg(sqliteName.join(QStringLiteral("__")).replace(u'\'', QStringLiteral("''"))));
    // Absent clauses count as 1: START WITH 100 alone stores NEXT_VALUE 100 and INCREMENT 1.
    tr_.statements.push_back(
        QStringLiteral("INSERT INTO KORVA_ENGINE_SEQUENCES (NAME, NEXT_VALUE, INCREMENT) VALUES "
                       "('%1', %2, %3)")
            .arg(sequenceName(s.name), s.startWith.value_or(QStringLiteral("1")),
                 s.incrementBy.value_or(QStringLiteral("1"))));
    return tr_;
}

Translation SqliteEmitter::drop(DropStatement& s) {
    tr_.kind = Kind::Ddl;
    use(s.name, "DDL");
    if (s.what == QLatin1String("SEQUENCE")) {
        tr_.engineObject = s.name.joined();
        // Deleting no rows is no error in SQLite, so a sequence that does not exist has to be
        // noticed by a statement before the DELETE.
        tr_.statements.push_back(
            QStringLiteral("SELECT KORVA_SEQUENCE_EXISTS('%1')").arg(sequenceName(s.name)));
        tr_.statements.push_back(
            QStringLiteral("DELETE FROM KORVA_ENGINE_SEQUENCES WHERE NAME = '%1'")
                .arg(sequenceName(s.name)));
        return tr_;
    }
    // The use is already recorded above, and false keeps a DROP from registering the schema it
    // names.
    const QString name = objectName(s.name, false);
    if (s.what == QLatin1String("TABLE"))
        tr_.droppedTable = sqliteIdentity(name);
    tr_.statements.push_back(QStringLiteral("DROP %1 %2").arg(s.what, name));
    return tr_;
}

Translation SqliteEmitter::account(AccountStatement& s) {
    // Rows follow the numeric values of s.action and columns the role flag: action 2 with a role
    // gives DropRole. A change in the order of the enum must be made here as well.
    static const Kind kinds[3][2] = {{Kind::CreateUser, Kind::CreateRole},
                                     {Kind::AlterUser, Kind::AlterRole},
                                     {Kind::DropUser, Kind::DropRole}};
    tr_.kind = kinds[static_cast<int>(s.action)][s.role ? 1 : 0];
    tr_.objectName = s.name.text;
    // In Oracle a user is also a schema, so creating one makes its name usable as a qualifier. A
    // role owns no objects and adds none.
    if (tr_.kind == Kind::CreateUser)
        tr_.newSchemas.push_back(tr_.objectName);
    // The secret travels in its own field and never in a SQL text; an account statement adds
    // nothing to tr_.statements.
    if (s.secret) {
        tr_.secret = *s.secret;
        tr_.hasSecret = true;
    }
    return tr_;
}

Translation SqliteEmitter::alterSession(AlterSessionStatement& s) {
    tr_.kind = Kind::AlterSession;
    tr_.settingName = s.parameter.text;
    tr_.settingValue = s.value;
    // Only these four settings are accepted, compared in capitals. No SQL is written: the name and
    // value in tr_ are the whole result.
    if (tr_.settingName != QLatin1String("NLS_NUMERIC_CHARACTERS") &&
        tr_.settingName != QLatin1String("NLS_DATE_FORMAT") &&
        tr_.settingName != QLatin1String("NLS_DATE_LANGUAGE") &&
        tr_.settingName != QLatin1String("NLS_CURRENCY"))
        refuseAt(QStringLiteral("ALTER SESSION SET %1").arg(tr_.settingName), s.parameter.pos);
    return tr_;
}

// ---------------------------------------------------------------- dispatch

Translation SqliteEmitter::run(Statement& st) {
    // The analysis must come before any writing, since the writers ask it for results such as the
    // column each inserted value goes to.
    analyseStatement(st, *this);
    switch (st.kind) {
    case Statement::Kind::Select:
        return select(st.as<SelectStatement>());
    case Statement::Kind::Insert:
        tr_.kind = Kind::Dml;
        tr_.statements.push_back(insert(st.as<InsertStatement>()));
        return tr_;
    case Statement::Kind::Update:
        tr_.kind = Kind::Dml;
        tr_.statements.push_back(update(st.as<UpdateStatement>()));
        return tr_;
    case Statement::Kind::Delete:
        tr_.kind = Kind::Dml;
        tr_.statements.push_back(remove(st.as<DeleteStatement>()));
        return tr_;
    case Statement::Kind::Truncate:
        // SQLite has no TRUNCATE, so it becomes a DELETE without WHERE, with the kind and the
        // privilege of a DELETE.
        tr_.kind = Kind::Dml;
        use(st.as<TruncateStatement>().table, "DELETE");
        tr_.statements.push_back(QStringLiteral("DELETE FROM ") +
                                 objectName(st.as<TruncateStatement>().table, false));
        return tr_;
    case Statement::Kind::Block:
        return block(st.as<BlockStatement>());
    case Statement::Kind::Call:
    case Statement::Kind::Null:
        // As in block, refuseAt must not return here, or the statement would be read as a
        // transaction statement.
        refuseAt(QStringLiteral("a PL/SQL statement outside a block"), st.pos);
    case Statement::Kind::Transaction:
        tr_.kind = Kind::Transaction;
        tr_.statements.push_back(st.as<TransactionStatement>().commit ? QStringLiteral("COMMIT")
                                                                      : QStringLiteral("ROLLBACK"));
        return tr_;
    case Statement::Kind::CreateTable:
        return createTable(st.as<CreateTableStatement>());
    case Statement::Kind::CreateIndex:
        return createIndex(st.as<CreateIndexStatement>());
    case Statement::Kind::CreateView:
        return createView(st.as<CreateViewStatement>());
    case Statement::Kind::CreateSequence:
        return createSequence(st.as<CreateSequenceStatement>());
    case Statement::Kind::Drop:
        return drop(st.as<DropStatement>());
    case Statement::Kind::Account:
        return account(st.as<AccountStatement>());
    case Statement::Kind::AlterSession:
        return alterSession(st.as<AlterSessionStatement>());
    case Statement::Kind::SetRole: {
        const auto& s = st.as<SetRoleStatement>();
        tr_.kind = Kind::SetRole;
        if (s.role)
            tr_.objectName = s.role->text;
        if (s.secret) {
            tr_.secret = *s.secret;
            tr_.hasSecret = true;
        }
        return tr_;
    }
    case Statement::Kind::Ignored: {
        // Privileges on objects are kept; grants of roles and comments are not.
        const auto& grant = st.as<IgnoredStatement>().privilegeGrant;
        // Without a privilege grant that names an object there is nothing to keep, and the
        // statement succeeds without effect.
        if (!grant || !grant->object) {
            tr_.kind = Kind::Noop;
            return tr_;
        }
        // A grant's object must be written with its schema: HR.EMP passes, while a bare EMP is
        // refused and not looked up in the current schema.
        if (grant->object->parts.size() != 2)
            throw ParseError(OraError::InvalidTableName, QStringLiteral("invalid table name"),
                             grant->object->pos(), grant->object->joined());
        tr_.kind = Kind::Grant;
        tr_.objectName = grant->object->parts[0].text + u'.' + grant->object->parts[1].text;
        tr_.grant.grant = grant->grant;
        tr_.grant.privileges = grant->privileges;
        // Oracle's rule for names: an unquoted scott means SCOTT, a quoted "scott" keeps its case.
        for (const Identifier& g : grant->grantees)
            tr_.grant.grantees.push_back(g.quoted ? g.text : g.text.toUpper());
        return tr_;
    }
    }
    return tr_;
}

Translation emitStatement(const QString& sql, const TranslationContext& context) {
    StatementPtr statement = parseStatement(sql);
    // Each statement needs a fresh emitter: tr_, the recorded uses and the analysis build up in it
    // and are not reset by run.
    SqliteEmitter emitter(context);
    return emitter.run(*statement);
}

} // namespace korva::suitedb::detail
