// The SQLite emitter's queries: schema names, the catalog the analysis reads, SELECT items, LIMIT.
#include "suitedb/engine/sqlite_emitter.h"

#include "suitedb/sql/expression_equality.h"
#include "suitedb/sql/grouping.h"

#include <QStringList>
#include <algorithm>
#include <utility>

namespace korva::suitedb::detail {

using namespace sql;

namespace {

// The engine's own tables (accounts with their password hashes, sequences, the catalog) and
// SQLite's are the engine's alone: to SQL they do not exist.
bool isEngineOwnTable(const QString& name) {
    const QString upper = name.toUpper();
    return upper.startsWith(QLatin1String("KORVA_ENGINE_")) ||
           upper.startsWith(QLatin1String("SQLITE_"));
}

} // namespace

void SqliteEmitter::use(const QualifiedName& name, const char* privilege) {
    if (name.parts.size() == 2)
        use(name.parts[0].text + u'.' + name.parts[1].text, privilege);
    // A table by its SQLite name is the same object, and a name of no schema the owner's: some
    // uses (a foreign key's table) SQLite never shows the session's authorizer.
    else if (name.parts.size() == 1) {
        const QString object =
            storageObject(name.parts[0].text, [this](const QString& s) { return isSchema(s); });
        use(object.isEmpty() ? name.parts[0].text.toUpper() : object, privilege);
    }
}

void SqliteEmitter::use(const QString& object, const char* privilege) {
    const Translation::ObjectUse u{object, QLatin1String(privilege)};
    if (std::find(tr_.objectUses.begin(), tr_.objectUses.end(), u) == tr_.objectUses.end())
        tr_.objectUses.push_back(u);
}

QString SqliteEmitter::objectName(const QualifiedName& name, bool registerSchema) {
    const auto& parts = name.parts;
    if (registerSchema)
        use(name, "DDL"); // only a schema's DDL registers it
    if (parts.size() == 1) {
        if (isEngineOwnTable(parts[0].text))
            throw ParseError(OraError::TableNotFound,
                             QStringLiteral("table or view does not exist"), name.pos(),
                             name.joined());
        return ident(parts[0]);
    }
    if (parts.size() != 2)
        throw ParseError(OraError::InvalidTableName, QStringLiteral("invalid table name"),
                         name.pos(), name.joined());
    if (registerSchema && !parts[0].quoted && !isSchema(parts[0].text)) {
        extraSchemas_.insert(parts[0].text);
        tr_.newSchemas.push_back(parts[0].text);
    }
    const QString joined = parts[0].text + QStringLiteral("__") + parts[1].text;
    return parts[0].quoted || parts[1].quoted
               ? u'"' + QString(joined).replace(u'"', QStringLiteral("\"\"")) + u'"'
               : joined;
}

std::optional<std::vector<CatalogColumn>>
SqliteEmitter::columnsOf(const QualifiedName& name) const {
    const auto& parts = name.parts;
    if (parts.empty() || parts.size() > 2)
        return std::nullopt;
    const QString table =
        parts.size() == 2 ? parts[0].text + QStringLiteral("__") + parts[1].text : parts[0].text;
    if (isEngineOwnTable(table))
        return std::nullopt; // refused as not existing when written
    const Columns& columns = sqliteColumns(table);
    if (columns.empty())
        return std::nullopt;
    std::vector<CatalogColumn> out;
    for (const auto& [column, type] : columns)
        out.push_back({column, declaredValueType(type), declaredCharLength(type)});
    return out;
}

QString SqliteEmitter::joinKeyword(TableRef::JoinType type) {
    return type == TableRef::JoinType::Cross ? QStringLiteral(", ") : SqlWriter::joinKeyword(type);
}

QString SqliteEmitter::nestedSetOperand(const QString& text) {
    // SQLite takes no parenthesised operands: a nested one becomes a sub-query.
    return QStringLiteral("SELECT * FROM (") + text + u')';
}

QString SqliteEmitter::selectBlock(const Query& q) {
    // A nested block is not a branch of the block around it.
    const GroupingBranch* outer = std::exchange(branch_, nullptr);
    const int outerDepth = std::exchange(aggregateDepth_, 0);
    const bool sets = std::any_of(q.groupBy.begin(), q.groupBy.end(),
                                  [](const ExprPtr& g) { return isGroupingConstruct(*g); });
    QString s = sets ? groupingSetsBlock(q) : SqlWriter::selectBlock(q);
    branch_ = outer;
    aggregateDepth_ = outerDepth;
    return s;
}

QString SqliteEmitter::groupingSetsBlock(const Query& q) {
    constexpr std::size_t kMaxSets = 64;
    const auto sets = groupingSets(q, kMaxSets);
    if (!sets)
        refuseAt(QStringLiteral("more than %1 grouping sets").arg(kMaxSets), q.groupBy[0]->pos);
    const std::vector<const Expr*> grouped = groupingExpressions(q);
    for (const Expr* g : grouped)
        if (g->kind != Expr::Kind::Name)
            refuseAt(QStringLiteral("ROLLUP, CUBE or GROUPING SETS of an expression"), g->pos);
    QStringList branches;
    for (const GroupingSet& set : *sets) {
        const GroupingBranch branch{&grouped, &set};
        branch_ = &branch;
        branches.push_back(selectCore(q, &set));
        branch_ = nullptr;
    }
    QString s =
        QStringLiteral("SELECT * FROM (") + branches.join(QStringLiteral(" UNION ALL ")) + u')';
    if (q.orderBy.empty())
        return s;
    // The whole is ordered by its output columns: an item by its position in the select list.
    QStringList order;
    for (const OrderItem& o : q.orderBy) {
        QString position;
        if (o.expr->kind == Expr::Kind::Literal &&
            o.expr->as<Literal>().type == Literal::Type::Number)
            position = o.expr->as<Literal>().value;
        for (std::size_t k = 0; position.isEmpty() && k < q.items.size(); ++k) {
            const SelectItem& i = q.items[k];
            const bool byAlias = i.alias && o.expr->kind == Expr::Kind::Name &&
                                 o.expr->as<NameRef>().name.parts.size() == 1 &&
                                 o.expr->as<NameRef>().name.parts[0].text == i.alias->text;
            if (byAlias || sameExpression(*i.expr, *o.expr))
                position = QString::number(k + 1);
        }
        if (position.isEmpty())
            refuseAt(QStringLiteral("ORDER BY of ROLLUP, CUBE or GROUPING SETS by what the "
                                    "select list lacks"),
                     o.expr->pos);
        if (o.explicitDirection)
            position += o.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        order.push_back(position + nulls(o));
    }
    return s + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

const Expr* SqliteEmitter::groupedColumn(const NameRef& n) const {
    if (!branch_)
        return nullptr;
    for (const Expr* g : *branch_->grouped) {
        const auto& parts = g->as<NameRef>().name.parts;
        const auto& mine = n.name.parts;
        if (parts.back().text == mine.back().text &&
            (parts.size() == 1 || mine.size() == 1 ||
             g->as<NameRef>().name.joined() == n.name.joined()))
            return g;
    }
    return nullptr;
}

bool SqliteEmitter::inBranchSet(const Expr& column) const {
    return std::find(branch_->set->begin(), branch_->set->end(), &column) != branch_->set->end() ||
           std::any_of(branch_->set->begin(), branch_->set->end(),
                       [&](const Expr* e) { return sameExpression(*e, column); });
}

QString SqliteEmitter::selectItem(const Query& block, std::size_t index) {
    const SelectItem& i = block.items[index];
    // The rows of an INSERT ... SELECT are fitted to the columns they go to.
    const QString column = analysis().insertTarget(*i.expr);
    const QString item = column.isEmpty() ? expr(*i.expr) : fitted(*i.expr, insertTable_, column);
    if (&block == scalarBlock_)
        return item + QStringLiteral(" KORVA_VALUE%1").arg(index + 1);
    return item + (i.alias ? alias(*i.alias) : QString());
}

QString SqliteEmitter::rowLimit(const Query& q) {
    // Every query passes here, its WITH too. SQLite tells its authorizer which view a table is
    // read through by the name the FROM clause used, which a WITH name can take: one shaped like
    // a schema object's SQLite name would read with that view's rights.
    for (const CommonTable& ct : q.with)
        if (ct.name.text.contains(QLatin1String("__")))
            refuseAt(QStringLiteral("WITH name %1").arg(ct.name.text), ct.name.pos);
    QString s;
    if (q.fetchFirst || q.offset)
        s += QStringLiteral(" LIMIT ") +
             (q.fetchFirst ? child(*q.fetchFirst, Precedence::Additive) : QStringLiteral("-1"));
    if (q.offset)
        s += QStringLiteral(" OFFSET ") + child(*q.offset, Precedence::Additive);
    return s;
}

} // namespace korva::suitedb::detail
