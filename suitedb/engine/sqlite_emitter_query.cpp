// The SQLite emitter's queries: SELECT blocks, set operators, FROM items, WITH, ORDER BY, FETCH.
#include "suitedb/engine/sqlite_emitter.h"

#include "suitedb/sql/grouping.h"
#include "suitedb/sql/outer_join.h"
#include "suitedb/sql/rownum.h"

#include <QStringList>

namespace korva::suitedb::detail {

using namespace sql;

namespace {} // namespace

QString SqliteEmitter::objectName(const QualifiedName& name, bool registerSchema) {
    const auto& parts = name.parts;
    if (parts.size() == 1)
        return sqliteIdent(parts[0]);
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

void SqliteEmitter::collectScope(const TableRef& t, std::vector<ScopeItem>& out) {
    switch (t.kind) {
    case TableRef::Kind::Table: {
        const QString table =
            t.table.parts.size() == 2
                ? t.table.parts[0].text + QStringLiteral("__") + t.table.parts[1].text
                : t.table.parts.back().text;
        out.push_back({t.alias ? t.alias->text : t.table.parts.back().text, table});
        break;
    }
    case TableRef::Kind::Subquery:
        out.push_back({t.alias ? t.alias->text : QString(), QString()});
        break;
    case TableRef::Kind::Join:
        collectScope(*t.left, out);
        collectScope(*t.right, out);
        break;
    }
}

QString SqliteEmitter::tableRef(TableRef& t) {
    switch (t.kind) {
    case TableRef::Kind::Table:
        return objectName(t.table, false) + (t.alias ? u' ' + sqliteIdent(*t.alias) : QString());
    case TableRef::Kind::Subquery:
        return u'(' + query(*t.query) + u')' + (t.alias ? u' ' + sqliteIdent(*t.alias) : QString());
    case TableRef::Kind::Join: {
        static const char* const joins[] = {" JOIN ", " LEFT JOIN ", " RIGHT JOIN ", " FULL JOIN ",
                                            ", "};
        const QString right = tableRef(*t.right);
        QString s = tableRef(*t.left) + QLatin1String(joins[static_cast<int>(t.joinType)]) +
                    (t.right->kind == TableRef::Kind::Join ? u'(' + right + u')' : right);
        if (t.on)
            s += QStringLiteral(" ON ") + expr(*t.on);
        else if (!t.usingColumns.empty())
            s += QStringLiteral(" USING ") + sqliteIdents(t.usingColumns);
        return s;
    }
    }
    return QString();
}

QString SqliteEmitter::setOperand(Query& q, bool right) {
    const QString s = query(q);
    // SQLite takes no parenthesised operands: a nested one becomes a sub-query.
    return q.hasTail() || (right && q.isSetOperation())
               ? QStringLiteral("SELECT * FROM (") + s + u')'
               : s;
}

QString SqliteEmitter::selectBlock(Query& q) {
    rewriteOuterJoins(q);
    rewriteRownumLimit(q);
    checkGrouping(q);
    const bool outerSelectList = inSelectList_;
    std::vector<ScopeItem> scope;
    for (const TableRefPtr& t : q.from)
        collectScope(*t, scope);
    scopes_.push_back(std::move(scope));
    QString s = q.distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    QStringList items;
    const bool written = fitBlocks_.contains(&q); // the rows of an INSERT ... SELECT
    inSelectList_ = true;                         // ROWNUM numbers the rows here
    for (std::size_t k = 0; k < q.items.size(); ++k) {
        SelectItem& i = q.items[k];
        QString item = expr(*i.expr);
        if (written && i.expr->kind != Expr::Kind::Star &&
            k < static_cast<std::size_t>(fitColumns_.size()))
            item = fitted(item, fitTable_, fitColumns_[static_cast<qsizetype>(k)]);
        items.push_back(item + (i.alias ? u' ' + sqliteIdent(*i.alias) : QString()));
    }
    inSelectList_ = false;
    s += items.join(QStringLiteral(", "));
    QStringList from;
    for (TableRefPtr& t : q.from)
        from.push_back(tableRef(*t));
    s += QStringLiteral(" FROM ") + from.join(QStringLiteral(", "));
    if (q.where)
        s += QStringLiteral(" WHERE ") + expr(*q.where);
    if (!q.groupBy.empty())
        s += QStringLiteral(" GROUP BY ") + list(q.groupBy);
    if (q.having)
        s += QStringLiteral(" HAVING ") + expr(*q.having);
    if (!q.orderBy.empty())
        s += QStringLiteral(" ORDER BY ") + orderItems(q.orderBy);
    scopes_.pop_back();
    inSelectList_ = outerSelectList;
    return s;
}

QString SqliteEmitter::query(Query& q) {
    QString s;
    if (!q.with.empty()) {
        QStringList parts;
        for (CommonTable& ct : q.with)
            parts.push_back(sqliteIdent(ct.name) +
                            (ct.columns.empty() ? QString() : u' ' + sqliteIdents(ct.columns)) +
                            QStringLiteral(" AS (") + query(*ct.query) + u')');
        s += QStringLiteral("WITH ") + parts.join(QStringLiteral(", ")) + u' ';
    }
    if (q.isSetOperation()) {
        static const char* const ops[] = {"", " UNION ", " UNION ALL ", " INTERSECT ", " EXCEPT "};
        s += setOperand(*q.left, false) + QLatin1String(ops[static_cast<int>(q.kind)]) +
             setOperand(*q.right, true);
        if (!q.orderBy.empty())
            s += QStringLiteral(" ORDER BY ") + orderItems(q.orderBy);
    } else {
        s += selectBlock(q); // its ORDER BY sees its FROM items
    }
    if (q.fetchFirst || q.offset)
        s += QStringLiteral(" LIMIT ") +
             (q.fetchFirst ? child(*q.fetchFirst, Precedence::Additive) : QStringLiteral("-1"));
    if (q.offset)
        s += QStringLiteral(" OFFSET ") + child(*q.offset, Precedence::Additive);
    return s;
}

} // namespace korva::suitedb::detail
