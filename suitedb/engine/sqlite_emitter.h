// Private: the SQLite emitter, a walk of the Oracle syntax tree that writes SQLite text.
#pragma once

#include "suitedb/engine/translator.h"
#include "suitedb/sql/expression_types.h"
#include "suitedb/sql/oracle_errors.h"
#include "suitedb/sql/parse_error.h"
#include "suitedb/sql/sql_writer.h"
#include "suitedb/sql/syntax_tree.h"

#include <QHash>
#include <QSet>

namespace korva::suitedb::detail {

/// Emits one parsed statement as SQLite statements, after the analysis stage of suitedb/sql
/// (which may rewrite the tree), with the engine's catalog as the analysis's.
/// Refusals are sql::ParseError at the node's position (ORA-03001 naming the construct, ...);
/// errors about catalog objects (wrong arity, unknown procedure) are ServerError.
/// Expressions (sqlite_emitter_expression.cpp), queries (sqlite_emitter_query.cpp), DML,
/// blocks and schema statements (sqlite_emitter_statement.cpp); what SQLite writes as standard
/// SQL comes from sql::SqlWriter. One emitter per statement.
class SqliteEmitter : public sql::SqlWriter, private sql::SchemaCatalog {
public:
    explicit SqliteEmitter(const TranslationContext& ctx) : ctx_(ctx) {}

    Translation run(sql::Statement& statement);

protected:
    // names
    QString tableName(const sql::QualifiedName& n) override {
        // The table an INSERT, UPDATE or DELETE writes needs that statement's privilege; what
        // it reads of it, the authorizer sees.
        if (&n != dmlTarget_)
            use(n, "SELECT");
        return objectName(n, false);
    }

    // expressions
    sql::Precedence writtenPrecedence(const sql::Expr& e) const override;
    QString literal(const sql::Literal& l) override;
    QString name(const sql::NameRef& n) override;
    QString bind(const sql::BindRef& b) override;
    QString binary(const sql::Binary& b) override;
    QString unary(const sql::Unary& u) override;
    QString compared(const sql::Expr& operand, sql::ValueType other, const QString& text) override;
    QString likeValue(const sql::Expr& value, const QString& text) override;
    QString converted(const sql::Expr& e, sql::ValueType to) override;
    QString subquery(const sql::Query& q) override;
    QString call(const sql::Call& c) override;
    QString plainCall(const sql::Call& c);
    QString keep(const sql::Call& c);
    // The directions of sort keys for KORVA_LISTAGG and KORVA_KEEP (each reversed when asked),
    // their texts appended to `keys`.
    QString keyDirections(const std::vector<sql::OrderItem>& items, bool reversed,
                          QStringList& keys);
    QString typeName(const sql::TypeName& t) override;
    QString nulls(const sql::OrderItem& item) override;

    // schema expressions: DEFAULT, CHECK and index keys run later, for whoever writes the row,
    // where SQLite asks no one: they may call the dialect's built-in functions only
    QString columnConstraint(const sql::ColumnConstraint& c) override;
    QString tableConstraint(const sql::TableConstraint& c) override;
    // Throws unless the function `name` (as written) may run in a schema expression.
    void allowedInSchema(const QString& name, bool serverObject) const;
    int schemaExpressions_ = 0;

    // queries
    QString selectBlock(const sql::Query& q) override;
    QString selectItem(const sql::Query& block, std::size_t index) override;
    QString joinKeyword(sql::TableRef::JoinType type) override;
    QString nestedSetOperand(const QString& text) override;
    QString rowLimit(const sql::Query& q) override;

    // DML and schema statements
    QString targetAlias(const sql::Identifier& a) override;
    QString insert(const sql::InsertStatement& s) override;
    QString update(const sql::UpdateStatement& s) override;
    QString remove(const sql::DeleteStatement& s) override;
    QString assignment(const sql::UpdateStatement& s,
                       const sql::UpdateStatement::Assignment& a) override;
    QString defaultValue(const sql::Expr& e) override;

private:
    using Kind = Translation::Kind;

    // expressions
    QString catalogCall(const QString& name, const sql::ExprList* args, sql::Position at);
    QString arithmetic(const sql::Binary& b);
    // `e` as the NUMBER operand of one of the engine's number functions: when `e` is itself a
    // NUMBER operation (or a literal a REAL cannot hold), it is written in its _EXACT form and
    // hands over every digit instead of the nearest REAL.
    QString exactOperand(const sql::Expr& e);
    bool handsExact(const sql::Expr& e) const { return exactOperands_.contains(&e); }
    // A number literal's text as the bytes of its exact value, when SQLite would read it into
    // a REAL that does not hold it; else empty.
    static QString exactLiteral(const QString& number);
    QString concatenation(const sql::Binary& b);
    QString listagg(const sql::Call& c);

    // queries
    QString objectName(const sql::QualifiedName& name, bool registerSchema);
    // Notes that the statement needs `privilege` on a schema object.
    void use(const sql::QualifiedName& name, const char* privilege);
    void use(const QString& object, const char* privilege);
    void useCatalogEntry(const QString& catalogName);

    // statements
    Translation select(const sql::SelectStatement& s);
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
    QString fitted(const sql::Expr& value, const QString& table, const QString& column);

    bool isSchema(const QString& name) const {
        return extraSchemas_.contains(name) || (ctx_.isSchema && ctx_.isSchema(name));
    }
    using Columns = std::vector<std::pair<QString, QString>>;
    const Columns& sqliteColumns(const QString& sqliteTable) const;
    std::optional<std::vector<sql::CatalogColumn>>
    columnsOf(const sql::QualifiedName& name) const override;
    QString declaredType(const QString& sqliteTable, const QString& column) const;

    // The table an INSERT writes, while its values are written.
    QString insertTable_;
    // The table name of the INSERT, UPDATE or DELETE being written.
    const sql::QualifiedName* dmlTarget_ = nullptr;
    // The block whose items a scalar (or row) sub-query's KORVA_SCALAR reads, by the names
    // KORVA_VALUE1, KORVA_VALUE2, ...
    const sql::Query* scalarBlock_ = nullptr;

    // ROLLUP, CUBE and GROUPING SETS, which SQLite lacks: one grouped block per grouping set,
    // joined by UNION ALL. While one is written, a grouped column outside its set is NULL
    // (outside aggregates) and GROUPING(column) the constant it is for that set.
    struct GroupingBranch {
        const std::vector<const sql::Expr*>* grouped; // every column the block groups by
        const std::vector<const sql::Expr*>* set;     // those of this branch
    };
    QString groupingSetsBlock(const sql::Query& q);
    // The grouped column `n` stands for in the branch being written, if it is one.
    const sql::Expr* groupedColumn(const sql::NameRef& n) const;
    bool inBranchSet(const sql::Expr& column) const;
    const GroupingBranch* branch_ = nullptr;
    int aggregateDepth_ = 0;
    QSet<const sql::Expr*> exactOperands_;

    const TranslationContext& ctx_;
    QSet<QString> extraSchemas_;
    mutable QHash<QString, Columns> columnCache_;
    Translation tr_;
};

/// Refuses a construct at `at`: ORA-03001 naming it.
[[noreturn]] void refuseAt(const QString& construct, sql::Position at);

/// Parses and emits `sql`: the translation, or sql::ParseError with the refusal's position.
Translation emitStatement(const QString& sql, const TranslationContext& context);

} // namespace korva::suitedb::detail
