// Private: the SQLite emitter, a walk of the Oracle syntax tree that writes SQLite text.
#pragma once

#include "suitedb/engine/oracle_errors.h"
#include "suitedb/engine/translator.h"
#include "suitedb/sql/expression_types.h"
#include "suitedb/sql/parse_error.h"
#include "suitedb/sql/syntax_tree.h"

#include <QHash>
#include <QSet>

namespace korva::suitedb::detail {

/// Emits one parsed statement as SQLite statements. The tree passes of suitedb/sql run on
/// the way ((+) rewrite per SELECT block, typing of expressions), so the tree may be changed.
/// Refusals are sql::ParseError at the node's position (ORA-03001 naming the construct, ...);
/// errors about catalog objects (wrong arity, unknown procedure) are ServerError.
/// Expressions (sqlite_emitter_expression.cpp), queries (sqlite_emitter_query.cpp), DML,
/// blocks and schema statements (sqlite_emitter_statement.cpp). One emitter per statement.
class SqliteEmitter {
public:
    explicit SqliteEmitter(const TranslationContext& ctx) : ctx_(ctx) {}

    Translation run(sql::Statement& statement);

private:
    using Kind = Translation::Kind;

    // expressions
    QString expr(sql::Expr& e);
    QString child(sql::Expr& e, sql::Precedence minimum);
    QString list(sql::ExprList& l);
    QString literal(const sql::Literal& l);
    QString name(sql::NameRef& n);
    QString call(sql::Call& c);
    QString catalogCall(const QString& name, sql::ExprList* args, sql::Position at);
    QString arithmetic(sql::Binary& b);
    QString concatenation(sql::Binary& b);
    QString listagg(sql::Call& c);
    QString scalarSubquery(sql::Query& q);
    QString decode(sql::Call& c, std::vector<sql::Expr*> args);
    QString orderItems(std::vector<sql::OrderItem>& items, bool nullOrdering = true);
    QString window(sql::Window& w);
    QString bindRef(const QString& name);
    sql::ValueType typeOf(const sql::Expr& e);
    QString comparedAs(const sql::Expr& operand, sql::ValueType other, QString text);

    // queries
    QString query(sql::Query& q);
    QString setOperand(sql::Query& q, bool right);
    QString selectBlock(sql::Query& q);
    QString tableRef(sql::TableRef& t);
    QString objectName(const sql::QualifiedName& name, bool registerSchema);

    // statements
    Translation select(sql::SelectStatement& s);
    QString insert(sql::InsertStatement& s);
    QString update(sql::UpdateStatement& s);
    QString remove(sql::DeleteStatement& s);
    QString procedureCall(sql::CallStatement& s);
    Translation block(sql::BlockStatement& s);
    Translation createTable(sql::CreateTableStatement& s);
    Translation createIndex(sql::CreateIndexStatement& s);
    Translation createView(sql::CreateViewStatement& s);
    Translation createSequence(sql::CreateSequenceStatement& s);
    Translation drop(sql::DropStatement& s);
    Translation account(sql::AccountStatement& s);
    Translation alterSession(sql::AlterSessionStatement& s);
    /// `value` converted and checked for `column` of `table` by its declared type.
    QString fitted(const QString& value, const QString& table, const QString& column);
    QString columnDef(sql::ColumnDef& c);
    QString tableConstraint(sql::TableConstraint& c);

    bool isSchema(const QString& name) const {
        return extraSchemas_.contains(name) || (ctx_.isSchema && ctx_.isSchema(name));
    }
    using Columns = std::vector<std::pair<QString, QString>>;
    const Columns& columnsOf(const QString& sqliteTable);
    QString declaredType(const QString& sqliteTable, const QString& column);

    // FROM items in scope, innermost block last: (alias or table name, SQLite table or empty).
    struct ScopeItem {
        QString alias, table;
    };
    std::vector<std::vector<ScopeItem>> scopes_;
    void collectScope(const sql::TableRef& t, std::vector<ScopeItem>& out);

    // INSERT ... SELECT: the select items of these blocks are fitted to the table's columns.
    QSet<const sql::Query*> fitBlocks_;
    bool inSelectList_ = false; // emitting the select items of the innermost block

    QString fitTable_;
    QStringList fitColumns_;

    const TranslationContext& ctx_;
    QSet<QString> extraSchemas_;
    QHash<QString, Columns> columnCache_;
    Translation tr_;
};

/// A name as SQLite reads it: quoted when it was quoted in the statement.
QString sqliteIdent(const sql::Identifier& id);
/// "(A, B)".
QString sqliteIdents(const std::vector<sql::Identifier>& ids);

/// Refuses a construct at `at`: ORA-03001 naming it.
[[noreturn]] void refuseAt(const QString& construct, sql::Position at);

/// Parses and emits `sql`: the translation, or sql::ParseError with the refusal's position.
Translation emitStatement(const QString& sql, const TranslationContext& context);

} // namespace korva::suitedb::detail
