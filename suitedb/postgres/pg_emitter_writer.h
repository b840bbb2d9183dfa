// The PostgreSQL emitter's walk of the tree, shared by its expression and statement files.
#pragma once

#include "suitedb/postgres/pg_emitter.h"
#include "suitedb/sql/sql_writer.h"

namespace korva::suitedb::postgres::detail {

using namespace sql;

[[noreturn]] void unimplemented(const QString& what);

class Emitter : public SqlWriter, private SchemaCatalog {
public:
    explicit Emitter(const PgCatalog& catalog) : catalog_(catalog) {}

    /// Analyses `s` with the catalog's tables, then writes it.
    PgStatement statement(Statement& s);

private:
    // One command's text at a time: binds are numbered per command.
    PgCommand command(const QString& text) {
        PgCommand c{text, binds_};
        binds_.clear();
        return c;
    }

    QString bind(const BindRef& b) override {
        qsizetype i = binds_.indexOf(b.name);
        if (i < 0) {
            binds_.push_back(b.name);
            i = binds_.size() - 1;
        }
        return u'$' + QString::number(i + 1);
    }

    QString ident(const Identifier& id) const override { return quoteIdentifier(id.text); }
    QString tableName(const QualifiedName& n) override;
    std::optional<QString> functionName(const QualifiedName& n, bool withParentheses) const;

    QString literal(const Literal& l) override;
    QString name(const NameRef& n) override;
    // char(n) compares blank-padded itself.
    QString trimmedBlanks(const QString& text) override { return text; }
    QString binary(const Binary& b) override;
    QString compared(const Expr& operand, ValueType other, const QString& text) override;
    QString likeValue(const Expr& value, const QString& text) override;
    QString call(const Call& c) override;
    QString builtin(const QString& fn, const Call& c);
    QString listagg(const Call& c);
    QString keep(const Call& c);
    QString keptOver(const Call& c, const QString& by);
    QString converted(const Expr& e, ValueType to) override;
    QString concatOperand(const Expr& e) {
        // Numbers and dates join as Oracle's TO_CHAR writes them (NLS); a bind needs a type.
        return converted(e, ValueType::Text);
    }
    void concatChain(const Expr& e, QStringList& out) {
        if (e.kind == Expr::Kind::Binary && e.as<Binary>().op == Binary::Op::Concat) {
            concatChain(*e.as<Binary>().left, out);
            concatChain(*e.as<Binary>().right, out);
        } else {
            out.push_back(concatOperand(e));
        }
    }
    QString typeName(const TypeName& t) override { return postgresType(t); }
    QString selectItem(const Query& block, std::size_t index) override;
    QString fromClause(const Query& q) override;
    QString alias(const Identifier& a) override { return QStringLiteral(" AS ") + ident(a); }
    QString rowLimit(const Query& q) override;
    QString tableRef(const TableRef& t) override;
    QString insert(const InsertStatement& s) override;
    QString assignment(const UpdateStatement& s, const UpdateStatement::Assignment& a) override;
    QString constraintName(const std::optional<Identifier>& name, bool primaryKey,
                           bool uniqueKey) override;
    void statementInto(const Statement& s, PgStatement& out);
    void createSchemaOf(const QualifiedName& n, PgStatement& out) {
        if (n.parts.size() == 2)
            out.commands.push_back(
                command(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + ident(n.parts[0])));
    }

    // The analysis reads the tables' columns from the catalog.
    std::optional<std::vector<CatalogColumn>> columnsOf(const QualifiedName& name) const override;
    QString fitted(const Expr& value, const QString& table, const Identifier& column);
    QString summedText(const Call& c);

    const PgCatalog& catalog_;
    QString insertTable_; // the table an INSERT writes, while its values are written
    QStringList binds_;
    int subqueryAliases_ = 0;
    QString keyTable_; // CREATE TABLE: the table its unnamed keys are named after
    int uniqueKeys_ = 0;
};

} // namespace korva::suitedb::postgres::detail
