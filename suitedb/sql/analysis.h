// The analysis stage: what every back end must know of a parsed statement before it is written.
#pragma once

#include "suitedb/sql/expression_types.h"
#include "suitedb/sql/parse_error.h"
#include "suitedb/sql/syntax_tree.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace korva::suitedb::sql {

/// A column of a table or view as the database declares it.
struct CatalogColumn {
    QString name; // as stored: upper case unless created quoted
    ValueType type = ValueType::Unknown;
    int charLength = 0; // n of a CHAR(n) (blank-padded); 0 for every other type
};

/// What the analysis asks of the database a statement runs on.
class SchemaCatalog {
public:
    virtual ~SchemaCatalog();
    /// The columns of the table or view `name` (as written in FROM or as the target of a DML
    /// statement), in their order; nullopt when it is not known here, in which case names that
    /// may be its columns are left for the server to judge.
    virtual std::optional<std::vector<CatalogColumn>>
    columnsOf(const QualifiedName& name) const = 0;
};

/// What the analysis found, for the writers: the type of every expression and where each value
/// of an INSERT goes. It refers to the nodes of the tree it analysed, which must outlive it.
class Analysis {
public:
    /// The Oracle type of `e` (see inferType), its columns typed as the names resolved.
    ValueType typeOf(const Expr& e) const;
    /// The column of the INSERT's table that `value` is written to: a VALUES item, or a select
    /// item of any block of an INSERT ... SELECT; empty for anything else.
    QString insertTarget(const Expr& value) const;
    /// Whether Oracle compares `e` blank-padded: n for a CHAR(n) column, -1 for a text literal,
    /// 0 for anything else (VARCHAR2, binds, expressions), which it compares as it is.
    int blankPadded(const Expr& e) const;

private:
    friend class Analyser;
    std::unordered_map<const NameRef*, ValueType> columnTypes_;
    std::unordered_map<const NameRef*, int> charLengths_;
    std::unordered_map<const Expr*, QString> insertTargets_;
};

/// Runs once on a parsed statement, before any writer, and applies what Oracle decides before
/// running it:
/// - each SELECT block's `(+)` marks become joins, a ROWNUM bound its row limit, and its
///   grouping is checked (see outer_join.h, rownum.h, grouping.h);
/// - names are resolved against the FROM items in scope (sub-queries and WITH included, an
///   outer block's items for a correlated sub-query): a column no item has is ORA-00904 (a
///   select-list alias is not visible in WHERE), one that two items have is ORA-00918, a DML
///   target column its table lacks ORA-00904, an INSERT with more or fewer values than
///   columns ORA-00913 or ORA-00947; names that may belong to a table the catalog does not
///   know are left alone;
/// - each column reference is typed by its declaration, and the branches of CASE, COALESCE,
///   NVL and NVL2 must agree: ORA-00932 for a NUMBER beside a text (CASE, COALESCE) or a DATE
///   beside anything else; a built-in function with too few or too many arguments is
///   ORA-00909 (ORA-00938 for one of any number, such as DECODE).
/// Throws ParseError at the offending node. The tree is changed only by the three rewrites.
Analysis analyse(Statement& statement, const SchemaCatalog& catalog);

} // namespace korva::suitedb::sql
