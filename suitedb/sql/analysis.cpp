// The analysis stage: the block rewrites, name resolution and typing, once per statement.
#include "suitedb/sql/analysis.h"

#include "suitedb/sql/function_catalogue.h"
#include "suitedb/sql/grouping.h"
#include "suitedb/sql/outer_join.h"
#include "suitedb/sql/printer.h"
#include "suitedb/sql/rownum.h"

#include <QSet>
#include <algorithm>

namespace korva::suitedb::sql {

SchemaCatalog::~SchemaCatalog() = default;

ValueType Analysis::typeOf(const Expr& e) const {
    return inferType(e, [this](const NameRef& n) {
        const auto it = columnTypes_.find(&n);
        return it == columnTypes_.end() ? ValueType::Unknown : it->second;
    });
}

int Analysis::blankPadded(const Expr& e) const {
    if (e.kind == Expr::Kind::Literal)
        return e.as<Literal>().type == Literal::Type::String && !e.as<Literal>().value.isEmpty()
                   ? -1
                   : 0;
    if (e.kind != Expr::Kind::Name)
        return 0;
    const auto it = charLengths_.find(&e.as<NameRef>());
    return it == charLengths_.end() ? 0 : it->second;
}

QString Analysis::insertTarget(const Expr& value) const {
    const auto it = insertTargets_.find(&value);
    return it == insertTargets_.end() ? QString() : it->second;
}

namespace {

/// Names that are never columns: pseudo-columns and functions written without parentheses.
bool isReservedName(const Identifier& id) {
    static const QSet<QString> words = {QStringLiteral("SYSDATE"),
                                        QStringLiteral("SYSTIMESTAMP"),
                                        QStringLiteral("CURRENT_DATE"),
                                        QStringLiteral("CURRENT_TIMESTAMP"),
                                        QStringLiteral("LOCALTIMESTAMP"),
                                        QStringLiteral("USER"),
                                        QStringLiteral("UID"),
                                        QStringLiteral("ROWID"),
                                        QStringLiteral("ROWNUM"),
                                        QStringLiteral("LEVEL"),
                                        QStringLiteral("SESSIONTIMEZONE"),
                                        QStringLiteral("DBTIMEZONE")};
    return !id.quoted && words.contains(id.text);
}

/// The columns a FROM item offers. `complete` is false when some of them are not known (a
/// table the catalog lacks, `*` over one): a name not found may still be one of them.
struct Columns {
    std::vector<CatalogColumn> list;
    bool complete = true;

    // Without regard to case: the embedded engine finds its columns so, and a quoted name
    // that differs from another only in case is too rare to refuse for.
    static bool matches(const CatalogColumn& c, const QString& name) {
        return c.name.compare(name, Qt::CaseInsensitive) == 0;
    }
    const CatalogColumn* find(const QString& name) const {
        for (const CatalogColumn& c : list)
            if (matches(c, name))
                return &c;
        return nullptr;
    }
    int count(const QString& name) const {
        return static_cast<int>(std::count_if(
            list.begin(), list.end(), [&](const CatalogColumn& c) { return matches(c, name); }));
    }
};

struct ScopeItem {
    QString name; // the alias, else the table's own name; empty for a sub-query without one
    Columns columns;
};

/// The FROM items of one SELECT block or the target of a DML statement.
struct Scope {
    std::vector<ScopeItem> items;
    QSet<QString> usingColumns; // JOIN ... USING columns, one column whichever side names it
};

QString quotedName(const QString& name) {
    return u'"' + name + u'"';
}

[[noreturn]] void invalidIdentifier(const QString& shown, Position at) {
    throw ParseError(OraError::InvalidIdentifier, shown + QStringLiteral(": invalid identifier"),
                     at, QString());
}

} // namespace

class Analyser {
public:
    Analyser(const SchemaCatalog& catalog, Analysis& out) : catalog_(catalog), out_(out) {}

    void statement(Statement& s) {
        switch (s.kind) {
        case Statement::Kind::Select:
            query(*s.as<SelectStatement>().query);
            break;
        case Statement::Kind::Insert:
            insert(s.as<InsertStatement>());
            break;
        case Statement::Kind::Update:
            update(s.as<UpdateStatement>());
            break;
        case Statement::Kind::Delete: {
            auto& d = s.as<DeleteStatement>();
            scopes_.push_back(targetScope(d.table, d.alias));
            visit(d.where);
            scopes_.pop_back();
            break;
        }
        case Statement::Kind::Block:
            for (StatementPtr& inner : s.as<BlockStatement>().statements)
                statement(*inner);
            break;
        case Statement::Kind::Call:
            for (ExprPtr& a : s.as<CallStatement>().args)
                visit(a);
            break;
        case Statement::Kind::CreateView:
            query(*s.as<CreateViewStatement>().query);
            break;
        default:
            break; // schema and session statements name no columns of a query
        }
    }

private:
    // ---------------------------------------------------------------- queries

    /// Analyses `q` and gives the columns it returns.
    Columns query(Query& q) {
        ctes_.emplace_back();
        for (CommonTable& ct : q.with) {
            Columns c = query(*ct.query);
            if (!ct.columns.empty()) {
                for (std::size_t k = 0; k < ct.columns.size() && k < c.list.size(); ++k)
                    c.list[k].name = ct.columns[k].text;
            }
            ctes_.back().emplace_back(ct.name.text, std::move(c));
        }
        Columns result;
        if (q.isSetOperation()) {
            result = query(*q.left);
            query(*q.right);
            // The whole's ORDER BY names the first block's output columns: left to the server.
            ++lenient_;
            for (OrderItem& o : q.orderBy)
                visit(o.expr);
            --lenient_;
        } else {
            result = block(q);
        }
        visit(q.offset);
        visit(q.fetchFirst);
        ctes_.pop_back();
        return result;
    }

    Columns block(Query& q) {
        rewriteOuterJoins(q);
        rewriteRownumLimit(q);

        Scope scope;
        for (TableRefPtr& t : q.from)
            fromItem(*t, scope);
        scopes_.push_back(std::move(scope));
        for (TableRefPtr& t : q.from)
            joinConditions(*t);
        for (SelectItem& i : q.items)
            if (i.expr->kind != Expr::Kind::Star)
                visit(i.expr);
        visit(q.where);
        for (ExprPtr& g : q.groupBy) {
            if (!isGroupingConstruct(*g)) {
                visit(g);
                continue;
            }
            // ROLLUP, CUBE and GROUPING SETS hold rows of columns, `()` the empty set.
            for (ExprPtr& set : g->as<Call>().args)
                visitRow(*set);
        }
        visit(q.having);
        for (OrderItem& o : q.orderBy)
            orderItem(q, o);
        // After the names: a name that is not a column is that error, not a grouping one.
        checkGrouping(q);
        Columns result = output(q);
        scopes_.pop_back();
        return result;
    }

    void fromItem(TableRef& t, Scope& scope) {
        switch (t.kind) {
        case TableRef::Kind::Table:
            scope.items.push_back(
                {t.alias ? t.alias->text : t.table.parts.back().text, tableColumns(t.table)});
            break;
        case TableRef::Kind::Subquery:
            scope.items.push_back({t.alias ? t.alias->text : QString(), query(*t.query)});
            break;
        case TableRef::Kind::Join:
            fromItem(*t.left, scope);
            fromItem(*t.right, scope);
            for (const Identifier& c : t.usingColumns)
                scope.usingColumns.insert(c.text);
            break;
        }
    }

    void joinConditions(TableRef& t) {
        if (t.kind != TableRef::Kind::Join)
            return;
        joinConditions(*t.left);
        joinConditions(*t.right);
        visit(t.on);
    }

    /// ORDER BY sees the select list's aliases before the FROM items' columns.
    void orderItem(Query& q, OrderItem& o) {
        if (o.expr->kind == Expr::Kind::Name) {
            const auto& n = o.expr->as<NameRef>();
            if (n.name.parts.size() == 1)
                for (const SelectItem& i : q.items)
                    if (i.alias && i.alias->text == n.name.parts[0].text) {
                        out_.columnTypes_[&n] = out_.typeOf(*i.expr);
                        return;
                    }
        }
        visit(o.expr);
    }

    /// The columns a block returns: aliases, column names, `*` expanded; an unaliased expression
    /// is named by its text, as Oracle names it.
    Columns output(const Query& q) {
        Columns out;
        for (const SelectItem& i : q.items) {
            if (i.expr->kind == Expr::Kind::Star) {
                star(i.expr->as<Star>(), out);
                continue;
            }
            QString name;
            if (i.alias)
                name = i.alias->text;
            else if (i.expr->kind == Expr::Kind::Name)
                name = i.expr->as<NameRef>().name.parts.back().text;
            else
                name = toOracleText(*i.expr);
            out.list.push_back(
                {name, out_.typeOf(*i.expr), std::max(out_.blankPadded(*i.expr), 0)});
        }
        return out;
    }

    void star(const Star& s, Columns& out) {
        const Scope& scope = scopes_.back();
        const QString qualifier =
            s.qualifier.parts.empty() ? QString() : s.qualifier.parts.back().text;
        for (const ScopeItem& item : scope.items) {
            if (!qualifier.isEmpty() && item.name != qualifier)
                continue;
            out.list.insert(out.list.end(), item.columns.list.begin(), item.columns.list.end());
            out.complete = out.complete && item.columns.complete;
        }
        if (!qualifier.isEmpty() && s.qualifier.parts.size() > 1)
            out.complete = false; // schema.table.*: not matched here
    }

    Columns tableColumns(const QualifiedName& table) {
        if (table.parts.size() == 1) {
            const QString& name = table.parts[0].text;
            for (auto frame = ctes_.rbegin(); frame != ctes_.rend(); ++frame)
                for (const auto& [cte, columns] : *frame)
                    if (cte == name)
                        return columns;
            if (table.parts[0].is("DUAL"))
                return {{{QStringLiteral("DUMMY"), ValueType::Text}}, true};
        }
        if (auto columns = catalog_.columnsOf(table))
            return {std::move(*columns), true};
        return {{}, false};
    }

    // ---------------------------------------------------------------- DML

    Scope targetScope(const QualifiedName& table, const std::optional<Identifier>& alias) {
        Scope s;
        s.items.push_back({alias ? alias->text : table.parts.back().text, tableColumns(table)});
        return s;
    }

    void update(UpdateStatement& u) {
        scopes_.push_back(targetScope(u.table, u.alias));
        const ScopeItem& target = scopes_.back().items.front();
        for (auto& a : u.assignments) {
            const Identifier& column = a.column.parts.back();
            if (target.columns.complete && !target.columns.find(column.text))
                invalidIdentifier(quotedName(column.text), column.pos);
            visit(a.value);
        }
        visit(u.where);
        scopes_.pop_back();
    }

    void insert(InsertStatement& s) {
        const Columns table = tableColumns(s.table);
        QStringList targets;
        for (const Identifier& c : s.columns) {
            if (table.complete && !table.find(c.text))
                invalidIdentifier(quotedName(c.text), c.pos);
            targets.push_back(c.text);
        }
        if (targets.isEmpty() && table.complete)
            for (const CatalogColumn& c : table.list)
                targets.push_back(c.name);
        if (!s.query) {
            for (ExprPtr& v : s.values)
                visit(v);
            if (!targets.isEmpty())
                checkCount(s.values.size(), targets.size(),
                           s.values.empty() ? s.pos : s.values.back()->pos);
            for (std::size_t k = 0; k < s.values.size() && k < std::size_t(targets.size()); ++k)
                out_.insertTargets_[s.values[k].get()] = targets[qsizetype(k)];
            return;
        }
        const Columns rows = query(*s.query);
        if (!targets.isEmpty() && rows.complete)
            checkCount(rows.list.size(), targets.size(), s.query->pos);
        // Every block's items go to the columns in order, whatever set operation joins them.
        std::vector<Query*> pending{s.query.get()};
        while (!pending.empty()) {
            Query* q = pending.back();
            pending.pop_back();
            if (q->isSetOperation()) {
                pending.push_back(q->left.get());
                pending.push_back(q->right.get());
                continue;
            }
            for (std::size_t k = 0; k < q->items.size() && k < std::size_t(targets.size()); ++k)
                if (q->items[k].expr->kind != Expr::Kind::Star)
                    out_.insertTargets_[q->items[k].expr.get()] = targets[qsizetype(k)];
        }
    }

    static void checkCount(std::size_t values, qsizetype columns, Position at) {
        if (values > std::size_t(columns))
            throw ParseError(OraError::TooManyValues, QStringLiteral("too many values"), at,
                             QString());
        if (values < std::size_t(columns))
            throw ParseError(OraError::NotEnoughValues, QStringLiteral("not enough values"), at,
                             QString());
    }

    // ---------------------------------------------------------------- expressions

    void visit(ExprPtr& e) {
        if (e)
            visit(*e);
    }

    void visit(Expr& e) {
        switch (e.kind) {
        case Expr::Kind::Name:
            name(e.as<NameRef>());
            return;
        case Expr::Kind::InQuery: {
            auto& i = e.as<InQuery>();
            const std::size_t width = rowWidth(*i.value);
            visitRow(*i.value);
            checkCount(width, query(*i.query), i.query->pos);
            return;
        }
        case Expr::Kind::InList:
            inList(e.as<InList>());
            return;
        case Expr::Kind::Binary:
            if (comparesRows(e.as<Binary>()))
                return;
            break;
        case Expr::Kind::Exists:
            query(*e.as<Exists>().query);
            return;
        case Expr::Kind::Subquery:
            checkCount(1, query(*e.as<Subquery>().query), e.pos);
            return;
        case Expr::Kind::Row:
            // A row anywhere else, e.g. a select item: Oracle reads no list there.
            throw ParseError(
                OraError::MissingRightParen, QStringLiteral("missing right parenthesis"),
                e.as<RowValue>().items.size() > 1 ? e.as<RowValue>().items[1]->pos : e.pos,
                QString());
        default:
            break;
        }
        // forEachChild hands out const children; the walk owns the tree it was given.
        forEachChild(e, [this](const Expr& c) { visit(const_cast<Expr&>(c)); });
        if (e.kind == Expr::Kind::Case)
            caseBranches(e.as<Case>());
        else if (e.kind == Expr::Kind::Call) {
            builtinCall(e.as<Call>());
            if (e.as<Call>().distinct && e.as<Call>().over)
                distinctAnalytic(e.as<Call>());
            if (e.as<Call>().keep)
                keptAggregate(e.as<Call>());
        }
    }

    /// An analytic aggregate of DISTINCT values: without ORDER BY (ORA-30487), as Oracle has
    /// it. MIN and MAX are the same without DISTINCT; COUNT is written by ranks; the engines
    /// have no form of the others.
    static void distinctAnalytic(Call& c) {
        if (!c.over->orderBy.empty())
            throw ParseError(OraError::OrderByNotAllowed,
                             QStringLiteral("ORDER BY not allowed here"),
                             c.over->orderBy.front().expr->pos, QString());
        const QString f = c.name.parts.back().text;
        if (f == QLatin1String("MIN") || f == QLatin1String("MAX"))
            c.distinct = false;
        else if (f != QLatin1String("COUNT") || c.args.size() != 1 ||
                 c.args[0]->kind == Expr::Kind::Star)
            throw ParseError(
                OraError::Unimplemented,
                QStringLiteral("unimplemented feature: DISTINCT in analytic %1").arg(f), c.pos,
                QString());
    }

    /// KEEP (DENSE_RANK FIRST|LAST ...) of MIN, MAX, SUM, AVG or COUNT, as an aggregate or
    /// over a partition: its OVER takes PARTITION BY only (ORA-30487 for an ORDER BY, as
    /// Oracle has it). The engines have no form of the other aggregates.
    static void keptAggregate(const Call& c) {
        const QString f = c.name.parts.back().text;
        const bool known =
            c.name.parts.size() == 1 &&
            (f == QLatin1String("MIN") || f == QLatin1String("MAX") || f == QLatin1String("SUM") ||
             f == QLatin1String("AVG") || f == QLatin1String("COUNT"));
        if (!known || c.distinct || c.args.size() != 1)
            throw ParseError(OraError::Unimplemented,
                             QStringLiteral("unimplemented feature: KEEP of %1").arg(f), c.pos,
                             QString());
        if (c.over && !c.over->orderBy.empty())
            throw ParseError(OraError::OrderByNotAllowed,
                             QStringLiteral("ORDER BY not allowed here"),
                             c.over->orderBy.front().expr->pos, QString());
    }

    // ---------------------------------------------------------------- rows

    static std::size_t rowWidth(const Expr& e) {
        return e.kind == Expr::Kind::Row ? e.as<RowValue>().items.size() : 1;
    }

    /// A row's values, or the one value, where a row may stand.
    void visitRow(Expr& e) {
        if (e.kind != Expr::Kind::Row) {
            visit(e);
            return;
        }
        for (ExprPtr& item : e.as<RowValue>().items)
            visit(item);
    }

    /// The values a sub-query gives against the width of what it is compared with or stands
    /// for: ORA-00913 for too many, ORA-00947 for too few.
    static void checkCount(std::size_t width, const Columns& columns, Position at) {
        if (columns.complete)
            checkCount(columns.list.size(), qsizetype(width), at);
    }

    static void invalidRelationalOperator(Position at) {
        throw ParseError(OraError::InvalidRelationalOperator,
                         QStringLiteral("invalid relational operator"), at, QString());
    }

    /// A comparison with a row on either side; false when neither side is one. Rows compare
    /// with = and <> only, with a row of their width or a sub-query of as many columns.
    bool comparesRows(Binary& b) {
        const bool leftRow = b.left->kind == Expr::Kind::Row;
        const bool rightRow = b.right->kind == Expr::Kind::Row;
        if (!leftRow && !rightRow)
            return false;
        if (b.op != Binary::Op::Eq && b.op != Binary::Op::Ne)
            invalidRelationalOperator(b.pos);
        Expr& row = leftRow ? *b.left : *b.right;
        Expr& other = leftRow ? *b.right : *b.left;
        visitRow(row);
        if (other.kind == Expr::Kind::Subquery) {
            checkCount(rowWidth(row), query(*other.as<Subquery>().query), other.pos);
            return true;
        }
        if (rowWidth(other) != rowWidth(row))
            invalidRelationalOperator(other.pos);
        visitRow(other);
        return true;
    }

    /// `v IN (a, b)`: a row's list holds rows of its width, a value's list values.
    void inList(InList& i) {
        const std::size_t width = rowWidth(*i.value);
        visitRow(*i.value);
        for (ExprPtr& item : i.list) {
            if (rowWidth(*item) != width)
                invalidRelationalOperator(item->pos);
            visitRow(*item);
        }
    }

    // ---------------------------------------------------------------- branch types

    /// CASE and COALESCE take branches of one type: a NUMBER beside a text or a DATE is
    /// ORA-00932. NVL and NVL2 convert their other branch to the first one's type, which a text
    /// and a NUMBER survive (or fail on their value when run), a DATE and a NUMBER never.
    void sameTypes(const std::vector<const Expr*>& branches, bool convertible) {
        ValueType first = ValueType::Unknown;
        for (const Expr* b : branches) {
            const ValueType t = b ? out_.typeOf(*b) : ValueType::Unknown;
            if (t == ValueType::Unknown)
                continue;
            if (first == ValueType::Unknown) {
                first = t;
                continue;
            }
            // A text converts to and from a NUMBER or a DATE; a NUMBER never to a DATE.
            const bool converts = convertible && (first == ValueType::Text || t == ValueType::Text);
            if (t != first && !converts)
                throw ParseError(OraError::InconsistentDatatypes,
                                 QStringLiteral("inconsistent datatypes: expected %1 got %2")
                                     .arg(typeWord(first), typeWord(t)),
                                 b->pos, QString());
        }
    }

    static QString typeWord(ValueType t) {
        return t == ValueType::Number ? QStringLiteral("NUMBER")
               : t == ValueType::Date ? QStringLiteral("DATE")
                                      : QStringLiteral("CHAR");
    }

    void caseBranches(const Case& c) {
        std::vector<const Expr*> results;
        for (const Case::When& w : c.whens)
            results.push_back(w.result.get());
        results.push_back(c.otherwise.get());
        sameTypes(results, false);
    }

    /// The fields EXTRACT takes from a DATE (its hour and minute are a TIMESTAMP's fields).
    static bool isDateField(const QString& field) {
        return field == QLatin1String("YEAR") || field == QLatin1String("MONTH") ||
               field == QLatin1String("DAY");
    }

    /// A built-in function's number of arguments and the types of its branches.
    void builtinCall(const Call& c) {
        if (c.name.parts.size() != 1 || c.name.parts[0].quoted)
            return;
        const QString& f = c.name.parts[0].text;
        const BuiltinFunction* builtin = builtinFunction(f);
        if (!builtin)
            return;
        const int n = static_cast<int>(c.args.size());
        if (n < builtin->minArgs && builtin->maxArgs < 0)
            throw ParseError(OraError::NotEnoughArguments,
                             QStringLiteral("not enough arguments for function"), c.pos, f);
        if (n < builtin->minArgs || (builtin->maxArgs >= 0 && n > builtin->maxArgs))
            throw ParseError(OraError::InvalidArgumentCount,
                             QStringLiteral("invalid number of arguments"), c.pos, f);
        if (f == QLatin1String("EXTRACT") && !isDateField(c.leadingWord))
            throw ParseError(OraError::InvalidExtractField,
                             QStringLiteral("invalid extract field for extract source"), c.pos,
                             c.leadingWord);
        std::vector<const Expr*> args;
        for (const ExprPtr& a : c.args)
            args.push_back(a.get());
        if (f == QLatin1String("COALESCE"))
            sameTypes(args, false);
        else if (f == QLatin1String("NVL") && args.size() == 2)
            sameTypes(args, true);
        else if (f == QLatin1String("NVL2") && args.size() == 3)
            sameTypes({args[1], args[2]}, true);
        else if (f == QLatin1String("DECODE"))
            decodeTypes(args);
    }

    /// DECODE compares the value with each search and converts each result to the first
    /// result's type: a NUMBER beside a DATE is ORA-00932 in either list.
    void decodeTypes(const std::vector<const Expr*>& args) {
        std::vector<const Expr*> searches{args[0]}, results;
        std::size_t k = 1;
        for (; k + 1 < args.size(); k += 2) {
            searches.push_back(args[k]);
            results.push_back(args[k + 1]);
        }
        if (k < args.size())
            results.push_back(args[k]);
        sameTypes(searches, true);
        sameTypes(results, true);
    }

    void name(const NameRef& n) {
        if (lenient_ > 0)
            return;
        const auto& parts = n.name.parts;
        if (parts.size() == 1) {
            if (!isReservedName(parts[0]))
                column(n, parts[0]);
        } else if (parts.size() == 2 && !parts[1].is("NEXTVAL") && !parts[1].is("CURRVAL") &&
                   !parts[1].is("ROWID")) {
            qualifiedColumn(n, parts[0].text, parts[1]);
        }
    }

    void resolved(const NameRef& n, const CatalogColumn& c) {
        out_.columnTypes_[&n] = c.type;
        if (c.charLength > 0)
            out_.charLengths_[&n] = c.charLength;
    }

    /// An unqualified column: the innermost scope that has it; ambiguous when two of its items
    /// have it.
    void column(const NameRef& n, const Identifier& id) {
        bool complete = true;
        for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
            int matches = 0;
            const CatalogColumn* found = nullptr;
            for (const ScopeItem& item : scope->items) {
                complete = complete && item.columns.complete;
                if (const int k = item.columns.count(id.text)) {
                    matches += k;
                    found = item.columns.find(id.text);
                }
            }
            if (matches > 1 && !scope->usingColumns.contains(id.text))
                throw ParseError(OraError::AmbiguousColumn,
                                 QStringLiteral("column ambiguously defined"), n.pos, QString());
            if (found) {
                resolved(n, *found);
                return;
            }
        }
        if (complete && !scopes_.empty())
            invalidIdentifier(quotedName(id.text), n.pos);
    }

    /// `Q.C`: C must be a column of the item Q, when Q is an item in scope and its columns are
    /// known; otherwise Q may be a schema, package or sequence, which the back end resolves.
    void qualifiedColumn(const NameRef& n, const QString& qualifier, const Identifier& id) {
        for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope)
            for (const ScopeItem& item : scope->items) {
                if (item.name != qualifier)
                    continue;
                if (const CatalogColumn* found = item.columns.find(id.text)) {
                    if (item.columns.count(id.text) > 1)
                        throw ParseError(OraError::AmbiguousColumn,
                                         QStringLiteral("column ambiguously defined"), n.pos,
                                         QString());
                    resolved(n, *found);
                    return;
                }
                if (item.columns.complete)
                    invalidIdentifier(quotedName(qualifier) + u'.' + quotedName(id.text), n.pos);
                return;
            }
    }

    const SchemaCatalog& catalog_;
    Analysis& out_;
    std::vector<Scope> scopes_;
    /// WITH names in scope, innermost last.
    std::vector<std::vector<std::pair<QString, Columns>>> ctes_;
    int lenient_ = 0;
};

Analysis analyse(Statement& statement, const SchemaCatalog& catalog) {
    Analysis result;
    Analyser(catalog, result).statement(statement);
    return result;
}

} // namespace korva::suitedb::sql
