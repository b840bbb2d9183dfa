// The walk that writes a syntax tree as SQL text; each dialect's writer derives from it.
#pragma once

#include "suitedb/sql/analysis.h"
#include "suitedb/sql/syntax_tree.h"

#include <optional>
#include <unordered_set>

namespace korva::suitedb::sql {

/// Writes expressions, queries, DML and the parts of schema statements as standard SQL on one
/// line: keywords in upper case, one blank between words, parentheses only where precedence
/// needs them. A dialect's writer derives from it and overrides the hooks where its text
/// differs. Children are written left to right (the right item of a join before its left one),
/// so what a hook numbers, such as binds, is numbered in that order. It writes a tree the
/// analysis stage has been through (analyse()), and reads the types the analysis found.
class SqlWriter {
public:
    virtual ~SqlWriter();

    QString expr(const Expr& e);
    QString query(const Query& q);

protected:
    SqlWriter() = default;
    SqlWriter(const SqlWriter&) = delete;
    SqlWriter& operator=(const SqlWriter&) = delete;

    // ---- names
    /// An identifier: quoted when it was quoted in the statement.
    virtual QString ident(const Identifier& id) const;
    /// "(A, B)".
    QString idents(const std::vector<Identifier>& ids) const;
    /// The parts joined by '.', each through ident().
    QString dottedName(const QualifiedName& n) const;
    /// A table, view or other schema object; also the qualifier of `T.*`.
    virtual QString tableName(const QualifiedName& n);

    // ---- expressions
    /// `e`, in parentheses when what is written for it binds weaker than `minimum`.
    QString child(const Expr& e, Precedence minimum);
    QString list(const ExprList& l);
    /// The precedence of the text written for `e` (a dialect that writes an operator as a
    /// function call needs no parentheses around it).
    virtual Precedence writtenPrecedence(const Expr& e) const { return e.precedence(); }
    virtual QString literal(const Literal& l);
    virtual QString name(const NameRef& n);
    virtual QString bind(const BindRef& b);
    virtual QString binary(const Binary& b);
    /// NOT, unary minus and plus.
    virtual QString unary(const Unary& u);
    /// `l op r`, each operand within its minimum precedence; a comparison's operands through
    /// compared().
    QString comparisonText(const Expr& l, Binary::Op op, const Expr& r, Precedence leftMinimum,
                           Precedence rightMinimum);
    /// Oracle compares two blank-padded values (CHAR(n) columns, text literals) as if the
    /// shorter had blanks up to the other's length, anything else as it stands. For such a pair
    /// already written as `left` and `right`: a literal is padded to the column's length (or
    /// both literals lose their trailing blanks), two CHAR columns of different lengths are
    /// compared through trimmedBlanks(). A CHAR column in a pair is one of paddedOperands_.
    void markPaddedPair(const Expr& l, const Expr& r);
    void blankPaddedPair(const Expr& l, const Expr& r, QString& left, QString& right);
    /// `text` without trailing blanks, for comparing two CHAR columns of different lengths.
    virtual QString trimmedBlanks(const QString& text);
    /// The CHAR columns compared with another blank-padded value, marked before they are
    /// written: a dialect whose CHAR type compares blank-padded itself writes them as they are.
    std::unordered_set<const Expr*> paddedOperands_;
    /// Two rows compared column by column, `op` being = or <>.
    QString rowsCompared(const RowValue& left, Binary::Op op, const RowValue& right);
    /// An operand of a comparison (=, <, BETWEEN, ...) already written as `text`, compared with
    /// a value of type `other` (of a BETWEEN's bounds: Number when either is one, else Date when
    /// either is one); a dialect may convert it as Oracle does. Unchanged by default.
    virtual QString compared(const Expr& operand, ValueType other, const QString& text);
    /// The value a LIKE matches, already written as `text`; a dialect may convert it to a text.
    /// Unchanged by default.
    virtual QString likeValue(const Expr& value, const QString& text);
    /// Whether Oracle's forms that the engines do not read are written as they stand (the Oracle
    /// printer). Otherwise `(a, b) = (c, d)` and `(a, b) IN ((c, d), ...)` are written column by
    /// column (`a = c AND b = d`), so that each pair is compared as a scalar comparison is, and
    /// COUNT(DISTINCT x) OVER (...) by ranks.
    virtual bool keepsOracleForms() const { return false; }
    /// COUNT(DISTINCT x) OVER (PARTITION BY p): the values' dense ranks up and down add to their
    /// number plus one; a NULL counts as a value there and is taken off.
    QString distinctCountOver(const Call& c);
    virtual QString subquery(const Query& q);
    virtual QString call(const Call& c);
    /// `e` written as a value of type `to`, as Oracle converts one implicitly (a text to a
    /// NUMBER or DATE, a NUMBER or DATE to a text). Unchanged by default.
    virtual QString converted(const Expr& e, ValueType to);
    /// DECODE, NVL and NVL2 as CASE and COALESCE. A result takes the first result's type (a
    /// text when that is NULL), converted as Oracle converts it, so that a text that is not a
    /// number fails as ORA-01722 where Oracle fails; searches compare as `=` does, NULL
    /// matching NULL.
    QString decode(const Call& c);
    QString nvl(const Call& c);
    QString nvl2(const Call& c);
    /// `function(DISTINCT args) WITHIN GROUP (ORDER BY ...) OVER (...)`, the parts the call has.
    QString callText(const QString& function, const Call& c);
    /// A type of CAST and of column definitions.
    virtual QString typeName(const TypeName& t);
    /// Items with their direction as written and, with `withNulls`, nulls().
    QString orderItems(const std::vector<OrderItem>& items, bool withNulls = true);
    /// The NULLS FIRST / NULLS LAST of an order item; as written by default.
    virtual QString nulls(const OrderItem& item);
    QString window(const Window& w);

    // ---- queries
    /// SELECT ... FROM ... WHERE ... GROUP BY ... HAVING ... and the block's ORDER BY, with the
    /// block's FROM items in scope.
    virtual QString selectBlock(const Query& q);
    /// The block without its ORDER BY; grouped by `groupBy` instead of its own GROUP BY when
    /// given (one grouping set of a ROLLUP, CUBE or GROUPING SETS).
    QString selectCore(const Query& q, const std::vector<const Expr*>* groupBy = nullptr);
    /// Item `index` of the block's select list with its alias.
    virtual QString selectItem(const Query& block, std::size_t index);
    /// True while the select items of the innermost block are written (ROWNUM numbers rows
    /// there), not inside their sub-queries' other clauses.
    bool inSelectList() const { return inSelectList_; }
    /// " FROM a, b".
    virtual QString fromClause(const Query& q);
    virtual QString tableRef(const TableRef& t);
    /// The alias of a FROM item or DML target, blank included.
    virtual QString alias(const Identifier& a);
    virtual QString joinKeyword(TableRef::JoinType type);
    virtual QString setOperator(Query::Kind kind);
    /// A set operand that needs to stand apart (it has its own ORDER BY, or nests a set
    /// operation on the right).
    virtual QString nestedSetOperand(const QString& text);
    /// OFFSET and FETCH FIRST of a query.
    virtual QString rowLimit(const Query& q);

    // ---- DML (UPDATE and DELETE with their table in scope)
    /// The alias of the table an INSERT, UPDATE or DELETE writes; alias() by default.
    virtual QString targetAlias(const Identifier& a) { return alias(a); }
    virtual QString insert(const InsertStatement& s);
    virtual QString update(const UpdateStatement& s);
    /// `column = value` of an UPDATE.
    virtual QString assignment(const UpdateStatement& s, const UpdateStatement::Assignment& a);
    virtual QString remove(const DeleteStatement& s);
    QString whereClause(const ExprPtr& where);

    // ---- schema statements
    /// "(column definitions and table constraints)".
    QString tableElements(const CreateTableStatement& s);
    virtual QString defaultValue(const Expr& e);
    /// "CONSTRAINT name " of a column or table constraint, or nothing when it has no name; a
    /// dialect may name a primary or unique key the statement left unnamed.
    virtual QString constraintName(const std::optional<Identifier>& name, bool primaryKey,
                                   bool uniqueKey);
    virtual QString columnConstraint(const ColumnConstraint& c);
    virtual QString tableConstraint(const TableConstraint& c);
    /// CREATE [UNIQUE] INDEX name ON table (items).
    QString createIndexText(const CreateIndexStatement& s, const QString& name,
                            const QString& table, bool withNulls);

    // ---- the analysis
    /// Runs the analysis stage on `statement`, before it is written.
    void analyseStatement(Statement& statement, const SchemaCatalog& catalog) {
        analysis_ = analyse(statement, catalog);
    }
    const Analysis& analysis() const { return analysis_; }
    ValueType typeOf(const Expr& e) const { return analysis_.typeOf(e); }

private:
    Analysis analysis_;
    bool inSelectList_ = false;

    QString setOperand(const Query& q, bool right);
    QString bound(const FrameBound& b);
    QString columnDefinition(const ColumnDef& c);
};

/// `s` in single quotes, inner quotes doubled.
QString quotedText(const QString& s);

} // namespace korva::suitedb::sql
