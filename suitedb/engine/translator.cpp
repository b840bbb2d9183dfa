// Translation of Oracle statements into SQLite: names, functions, binds, blocks and DDL.
#include "suitedb/engine/translator.h"

#include "suitedb/engine/expression_rewrites.h"
#include "suitedb/engine/outer_join.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/tokenizer.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace korva::suitedb::detail {

namespace {

[[noreturn]] void unimplemented(const QString& construct) {
    throw ServerError(ora::Unimplemented,
                      QStringLiteral("unimplemented feature: %1").arg(construct));
}

// Oracle functions whose SQLite namesake behaves differently, or that SQLite lacks.
const QHash<QString, QString>& renamedFunctions() {
    static const QHash<QString, QString> map = {
        {QStringLiteral("ROUND"), QStringLiteral("KORVA_ROUND")},
        {QStringLiteral("TRUNC"), QStringLiteral("KORVA_TRUNC")},
        {QStringLiteral("SUBSTR"), QStringLiteral("KORVA_SUBSTR")},
        {QStringLiteral("INSTR"), QStringLiteral("KORVA_INSTR")},
        {QStringLiteral("UPPER"), QStringLiteral("KORVA_UPPER")},
        {QStringLiteral("LOWER"), QStringLiteral("KORVA_LOWER")},
        {QStringLiteral("TO_CHAR"), QStringLiteral("KORVA_TO_CHAR")},
        {QStringLiteral("TO_DATE"), QStringLiteral("KORVA_TO_DATE")},
        {QStringLiteral("TO_NUMBER"), QStringLiteral("KORVA_TO_NUMBER")},
        {QStringLiteral("ADD_MONTHS"), QStringLiteral("KORVA_ADD_MONTHS")},
        {QStringLiteral("LAST_DAY"), QStringLiteral("KORVA_LAST_DAY")},
        {QStringLiteral("MOD"), QStringLiteral("KORVA_MOD")},
        {QStringLiteral("NVL"), QStringLiteral("IFNULL")},
        {QStringLiteral("GREATEST"), QStringLiteral("MAX")},
        {QStringLiteral("LEAST"), QStringLiteral("MIN")},
    };
    return map;
}

// Words that name Oracle constructs the engine does not run.
const QHash<QString, QString>& unsupportedWords() {
    static const QHash<QString, QString> map = {
        {QStringLiteral("ROWNUM"), QStringLiteral("ROWNUM")},
        {QStringLiteral("CONNECT"), QStringLiteral("CONNECT BY")},
        {QStringLiteral("PRIOR"), QStringLiteral("CONNECT BY")},
        {QStringLiteral("NEXTVAL"), QStringLiteral("sequences")},
        {QStringLiteral("CURRVAL"), QStringLiteral("sequences")},
        {QStringLiteral("PIVOT"), QStringLiteral("PIVOT")},
        {QStringLiteral("UNPIVOT"), QStringLiteral("UNPIVOT")},
        {QStringLiteral("RETURNING"), QStringLiteral("RETURNING")},
        {QStringLiteral("SYSTIMESTAMP"), QStringLiteral("SYSTIMESTAMP")},
        {QStringLiteral("INTERVAL"), QStringLiteral("INTERVAL")},
    };
    return map;
}

bool isNumberType(const QString& declType) {
    const QString t = declType.toUpper();
    return t.contains(QLatin1String("NUMBER")) || t.contains(QLatin1String("INT")) ||
           t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("FLOAT")) ||
           t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("REAL")) ||
           t.contains(QLatin1String("DOUBLE"));
}
bool isDateType(const QString& declType) {
    return declType.toUpper().startsWith(QLatin1String("DATE"));
}

class Translator {
public:
    explicit Translator(const TranslationContext& ctx) : ctx_(ctx) {}

    Translation run(const QString& sql);

private:
    using Kind = Translation::Kind;

    bool isSchema(const QString& name) const {
        return extraSchemas_.contains(name) || (ctx_.isSchema && ctx_.isSchema(name));
    }
    Tokens expr(const Tokens& t, std::size_t b, std::size_t e);
    Tokens expr(const Tokens& t) { return expr(t, 0, t.size()); }
    Tokens finish(const Tokens& t);
    QString bindRef(const QString& name);
    void appendCall(Tokens& out, const QString& function, const std::vector<Tokens>& args);
    void decode(Tokens& out, const std::vector<Tokens>& args);
    QString objectName(const Tokens& t, std::size_t& i, bool registerSchema);

    Translation select(const Tokens& t);
    Translation insert(const Tokens& t);
    Translation update(const Tokens& t);
    Translation remove(const Tokens& t);
    Translation block(const Tokens& t);
    Translation create(const Tokens& t);
    Translation drop(const Tokens& t);
    Translation alter(const Tokens& t);
    Translation setRole(const Tokens& t);
    Tokens wrapConversion(const Tokens& value, const QString& declType);
    QString procedureCall(const Tokens& t);
    QString dmlOrQuery(const Tokens& t, Kind* kind);

    const TranslationContext& ctx_;
    QSet<QString> extraSchemas_;
    Translation tr_;
};

QString Translator::bindRef(const QString& name) {
    auto idx = tr_.bindNames.indexOf(name);
    if (idx < 0) {
        tr_.bindNames.push_back(name);
        idx = tr_.bindNames.size() - 1;
    }
    return QStringLiteral("?%1").arg(idx + 1);
}

void Translator::appendCall(Tokens& out, const QString& function, const std::vector<Tokens>& args) {
    out.push_back(Token::word(function));
    out.push_back(Token::op(QStringLiteral("(")));
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (k)
            out.push_back(Token::op(QStringLiteral(",")));
        const Tokens a = expr(args[k]);
        out.insert(out.end(), a.begin(), a.end());
    }
    out.push_back(Token::op(QStringLiteral(")")));
}

void Translator::decode(Tokens& out, const std::vector<Tokens>& args) {
    // DECODE(x, s1, r1, ..., [default]): x equal to s is tested with IS, so NULL matches NULL.
    if (args.size() < 3)
        throw ServerError(938, QStringLiteral("not enough arguments for function"));
    const Tokens x = expr(args[0]);
    auto paren = [&out](const Tokens& inner) {
        out.push_back(Token::op(QStringLiteral("(")));
        out.insert(out.end(), inner.begin(), inner.end());
        out.push_back(Token::op(QStringLiteral(")")));
    };
    out.push_back(Token::word(QStringLiteral("CASE")));
    std::size_t k = 1;
    for (; k + 1 < args.size(); k += 2) {
        out.push_back(Token::word(QStringLiteral("WHEN")));
        paren(x);
        out.push_back(Token::word(QStringLiteral("IS")));
        paren(expr(args[k]));
        out.push_back(Token::word(QStringLiteral("THEN")));
        paren(expr(args[k + 1]));
    }
    if (k < args.size()) {
        out.push_back(Token::word(QStringLiteral("ELSE")));
        paren(expr(args[k]));
    }
    out.push_back(Token::word(QStringLiteral("END")));
}

Tokens Translator::expr(const Tokens& t, std::size_t b, std::size_t e) {
    Tokens out;
    std::size_t i = b;
    while (i < e) {
        const Token& tok = t[i];
        if (tok.kind == Token::Bind) {
            out.push_back(Token::op(bindRef(tok.text)));
            ++i;
            continue;
        }
        if (tok.kind == Token::String && tok.text.isEmpty()) {
            out.push_back(Token::word(QStringLiteral("NULL"))); // Oracle: '' is NULL
            ++i;
            continue;
        }
        if (tok.isOp("/")) {
            // NUMBER division never truncates: make the left operand real.
            out.push_back(Token::op(QStringLiteral("*")));
            out.push_back({Token::Number, QStringLiteral("1.0"), QStringLiteral("1.0")});
            out.push_back(tok);
            ++i;
            continue;
        }
        if (tok.isOp("@"))
            unimplemented(QStringLiteral("database links (@)"));
        if (tok.isOp("||")) {
            out.push_back(tok);
            ++i;
            continue;
        }
        if (tok.kind != Token::Word) {
            out.push_back(tok);
            ++i;
            continue;
        }
        if (auto it = unsupportedWords().find(tok.text); it != unsupportedWords().end())
            unimplemented(it.value());
        if (tok.text == QLatin1String("MINUS")) {
            out.push_back(Token::word(QStringLiteral("EXCEPT")));
            ++i;
            continue;
        }
        if (tok.text == QLatin1String("FOR") && i + 1 < e && t[i + 1].isWord("UPDATE"))
            unimplemented(QStringLiteral("FOR UPDATE"));
        const bool afterDot = i > b && t[i - 1].isOp(".");
        // A dotted name: schema.object, alias.column, schema.package.function ...
        QStringList parts{tok.text};
        std::size_t j = i + 1;
        while (!afterDot && j + 1 < e && t[j].isOp(".") && t[j + 1].kind == Token::Word) {
            parts.push_back(t[j + 1].text);
            j += 2;
        }
        const bool call = j < e && t[j].isOp("(");
        const QString name = parts.join(u'.');
        for (const QString& part : parts)
            if (part == QLatin1String("NEXTVAL") || part == QLatin1String("CURRVAL"))
                unimplemented(QStringLiteral("sequences"));
        if (!afterDot && parts.size() == 1 && name == QLatin1String("DATE") && j < e &&
            t[j].kind == Token::String) {
            appendCall(out, QStringLiteral("KORVA_TO_DATE"), {Tokens{t[j]}});
            i = j + 1;
            continue;
        }
        const ServerCatalog::Entry* entry = nullptr;
        if (!afterDot && ctx_.catalog && (parts.size() > 1 || call))
            entry = ctx_.catalog->find(name);
        if (entry) {
            if (entry->isProcedure)
                throw ServerError(6553,
                                  QStringLiteral("PLS-221: '%1' is not a procedure or is undefined")
                                      .arg(parts.last()));
            std::vector<Tokens> args;
            std::size_t next = j;
            if (call) {
                const std::size_t close = matchingParen(t, j);
                if (close > j + 1)
                    args = splitTopLevel(t, j + 1, close);
                next = close + 1;
            }
            if (entry->arity != ServerCatalog::AnyArity &&
                static_cast<int>(args.size()) != entry->arity)
                throw ServerError(
                    6553,
                    QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'")
                        .arg(parts.last()));
            if (!tr_.calledObjects.contains(entry->name))
                tr_.calledObjects.push_back(entry->name);
            appendCall(out, sqliteName(entry->name), args);
            i = next;
            continue;
        }
        if (parts.size() == 1) {
            if (!afterDot && name == QLatin1String("SYSDATE") && !call) {
                appendCall(out, QStringLiteral("KORVA_SYSDATE"), {});
                ++i;
                continue;
            }
            if (!afterDot && call &&
                (name == QLatin1String("DECODE") || name == QLatin1String("NVL2"))) {
                const std::size_t close = matchingParen(t, j);
                const auto args =
                    close > j + 1 ? splitTopLevel(t, j + 1, close) : std::vector<Tokens>{};
                if (name == QLatin1String("DECODE")) {
                    decode(out, args);
                } else {
                    if (args.size() != 3)
                        throw ServerError(909, QStringLiteral("invalid number of arguments"));
                    // NVL2(a, b, c) is DECODE(a, NULL, c, b).
                    decode(out, {args[0], Tokens{Token::word(QStringLiteral("NULL"))}, args[2],
                                 args[1]});
                }
                i = close + 1;
                continue;
            }
            if (!afterDot && call) {
                if (auto it = renamedFunctions().find(name); it != renamedFunctions().end()) {
                    out.push_back(Token::word(it.value()));
                    ++i;
                    continue;
                }
            }
            out.push_back(tok);
            ++i;
            continue;
        }
        if (call)
            throw ServerError(ora::InvalidIdentifier,
                              QStringLiteral("\"%1\": invalid identifier")
                                  .arg(parts.join(QStringLiteral("\".\""))));
        std::size_t k = 0;
        if (isSchema(parts[0])) {
            out.push_back(Token::word(parts[0] + QStringLiteral("__") + parts[1]));
            k = 2;
        } else {
            out.push_back(Token::word(parts[0]));
            k = 1;
        }
        for (; k < static_cast<std::size_t>(parts.size()); ++k) {
            out.push_back(Token::op(QStringLiteral(".")));
            out.push_back(Token::word(parts[static_cast<qsizetype>(k)]));
        }
        i = j;
    }
    return out;
}

// Start of the operand that ends at `end` (inclusive), or npos when it is not a simple one.
std::size_t operandStart(const Tokens& t, std::size_t end) {
    std::size_t i = end;
    if (t[i].isOp(")")) {
        int depth = 0;
        for (;; --i) {
            if (t[i].isOp(")"))
                ++depth;
            else if (t[i].isOp("(") && --depth == 0)
                break;
            if (i == 0)
                return std::string::npos;
        }
        if (i > 0 && t[i - 1].kind == Token::Word)
            --i; // a function call
    } else if (t[i].kind == Token::Word && t[i].isWord("END")) {
        return std::string::npos;
    } else if (t[i].kind == Token::Op && !t[i].text.startsWith(u'?')) {
        return std::string::npos;
    }
    while (i >= 2 && t[i - 1].isOp(".") && t[i - 2].kind == Token::Word)
        i -= 2;
    return i;
}

// End (exclusive) of the operand that starts at `begin`, or npos.
std::size_t operandEnd(const Tokens& t, std::size_t begin) {
    std::size_t i = begin;
    if (i >= t.size())
        return std::string::npos;
    if (t[i].isWord("CASE"))
        return std::string::npos;
    if (t[i].isOp("("))
        return matchingParen(t, i) + 1;
    if (t[i].kind == Token::Op && !t[i].text.startsWith(u'?'))
        return std::string::npos;
    ++i;
    while (i + 1 < t.size() && t[i].isOp(".") && t[i + 1].kind == Token::Word)
        i += 2;
    if (i < t.size() && t[i].isOp("(") && t[i - 1].kind == Token::Word)
        i = matchingParen(t, i) + 1;
    return i;
}

// Oracle's || skips NULLs and gives NULL only for an empty result: a || b becomes
// NULLIF(IFNULL(a, '') || IFNULL(b, ''), ''). SQLite binds || tighter than anything else, so
// its operands are single terms.
Tokens concatenation(Tokens t) {
    // Operators already rewritten carry the raw text "#".
    auto pending = [](const Token& k) { return k.isOp("||") && k.raw != QLatin1String("#"); };
    for (;;) {
        auto bar = std::find_if(t.begin(), t.end(), pending);
        if (bar == t.end())
            return t;
        const std::size_t p = static_cast<std::size_t>(bar - t.begin());
        const std::size_t start = p == 0 ? std::string::npos : operandStart(t, p - 1);
        if (start == std::string::npos)
            throw ServerError(ora::Unimplemented,
                              QStringLiteral("unimplemented feature: || after this kind of term"));
        std::vector<Tokens> operands{
            Tokens(t.begin() + static_cast<long>(start), t.begin() + static_cast<long>(p))};
        std::size_t i = p;
        while (i < t.size() && pending(t[i])) {
            const std::size_t end = operandEnd(t, i + 1);
            if (end == std::string::npos)
                throw ServerError(
                    ora::Unimplemented,
                    QStringLiteral("unimplemented feature: || before this kind of term"));
            operands.emplace_back(t.begin() + static_cast<long>(i) + 1,
                                  t.begin() + static_cast<long>(end));
            i = end;
        }
        Tokens out(t.begin(), t.begin() + static_cast<long>(start));
        const Token empty{Token::String, QString(), QString()};
        out.push_back(Token::word(QStringLiteral("NULLIF")));
        out.push_back(Token::op(QStringLiteral("(")));
        for (std::size_t k = 0; k < operands.size(); ++k) {
            if (k)
                out.push_back({Token::Op, QStringLiteral("||"), QStringLiteral("#")});
            out.push_back(Token::word(QStringLiteral("IFNULL")));
            out.push_back(Token::op(QStringLiteral("(")));
            out.insert(out.end(), operands[k].begin(), operands[k].end());
            out.push_back(Token::op(QStringLiteral(",")));
            out.push_back(empty);
            out.push_back(Token::op(QStringLiteral(")")));
        }
        out.push_back(Token::op(QStringLiteral(",")));
        out.push_back(empty);
        out.push_back(Token::op(QStringLiteral(")")));
        out.insert(out.end(), t.begin() + static_cast<long>(i), t.end());
        t = std::move(out);
    }
}

Tokens Translator::finish(const Tokens& t) {
    Tokens out = oracleNullOrdering(rewriteOuterJoins(concatenation(rewriteArithmetic(t))));
    for (const Token& tok : out)
        if (tok.isOp("(+)"))
            unimplemented(QStringLiteral("(+) outside the WHERE clause of a SELECT"));
    return out;
}

QString Translator::objectName(const Tokens& t, std::size_t& i, bool registerSchema) {
    if (i >= t.size() || (t[i].kind != Token::Word && t[i].kind != Token::Quoted))
        throw ServerError(903, QStringLiteral("invalid table name"));
    QString name = t[i].text;
    ++i;
    if (i + 1 < t.size() && t[i].isOp(".") && t[i + 1].kind == Token::Word) {
        if (registerSchema && !isSchema(name)) {
            extraSchemas_.insert(name);
            tr_.newSchemas.push_back(name);
        }
        name = name + QStringLiteral("__") + t[i + 1].text;
        i += 2;
    }
    return name;
}

Translation Translator::select(const Tokens& t) {
    tr_.kind = Kind::Query;
    tr_.statements.push_back(render(finish(expr(t))));
    return tr_;
}

Tokens Translator::wrapConversion(const Tokens& value, const QString& declType) {
    Tokens v = expr(value);
    QString fn;
    if (isDateType(declType))
        fn = QStringLiteral("KORVA_TO_DATE");
    else if (isNumberType(declType))
        fn = QStringLiteral("KORVA_TO_NUMBER");
    if (fn.isEmpty())
        return v;
    Tokens out{Token::word(fn), Token::op(QStringLiteral("("))};
    out.insert(out.end(), v.begin(), v.end());
    out.push_back(Token::op(QStringLiteral(")")));
    return out;
}

Translation Translator::insert(const Tokens& t) {
    // INSERT INTO name [alias] [(columns)] VALUES (values) | subquery
    tr_.kind = Kind::Dml;
    std::size_t i = 1;
    if (i >= t.size() || !t[i].isWord("INTO"))
        throw ServerError(925, QStringLiteral("missing INTO keyword"));
    ++i;
    const QString table = objectName(t, i, false);
    Tokens out{Token::word(QStringLiteral("INSERT")), Token::word(QStringLiteral("INTO")),
               Token::word(table)};
    if (i < t.size() && t[i].kind == Token::Word && !t[i].isWord("VALUES") &&
        !t[i].isWord("SELECT") && !t[i].isWord("WITH"))
        ++i; // Oracle allows an alias here; nothing can refer to it.
    QStringList columns;
    if (i < t.size() && t[i].isOp("(") && !(i + 1 < t.size() && t[i + 1].isWord("SELECT"))) {
        const std::size_t close = matchingParen(t, i);
        for (const Tokens& c : splitTopLevel(t, i + 1, close))
            columns.push_back(c.empty() ? QString() : c.back().text);
        out.insert(out.end(), t.begin() + static_cast<long>(i),
                   t.begin() + static_cast<long>(close) + 1);
        i = close + 1;
    }
    if (i < t.size() && t[i].isWord("VALUES") && i + 1 < t.size() && t[i + 1].isOp("(")) {
        const auto tableColumns =
            ctx_.columns ? ctx_.columns(table) : decltype(ctx_.columns(table)){};
        if (columns.isEmpty())
            for (const auto& c : tableColumns)
                columns.push_back(c.first);
        const std::size_t close = matchingParen(t, i + 1);
        const auto values = splitTopLevel(t, i + 2, close);
        out.push_back(Token::word(QStringLiteral("VALUES")));
        out.push_back(Token::op(QStringLiteral("(")));
        for (std::size_t k = 0; k < values.size(); ++k) {
            if (k)
                out.push_back(Token::op(QStringLiteral(",")));
            QString declType;
            if (k < static_cast<std::size_t>(columns.size()))
                for (const auto& c : tableColumns)
                    if (c.first.compare(columns[static_cast<qsizetype>(k)], Qt::CaseInsensitive) ==
                        0)
                        declType = c.second;
            const Tokens v = wrapConversion(values[k], declType);
            out.insert(out.end(), v.begin(), v.end());
        }
        out.push_back(Token::op(QStringLiteral(")")));
        if (close + 1 < t.size())
            throw ServerError(933, QStringLiteral("SQL command not properly ended"));
    } else {
        const Tokens rest = expr(t, i, t.size());
        out.insert(out.end(), rest.begin(), rest.end());
    }
    tr_.statements.push_back(render(finish(out)));
    return tr_;
}

Translation Translator::update(const Tokens& t) {
    // UPDATE name [alias] SET col = value, ... [WHERE ...]
    tr_.kind = Kind::Dml;
    std::size_t i = 1;
    const QString table = objectName(t, i, false);
    Tokens out{Token::word(QStringLiteral("UPDATE")), Token::word(table)};
    if (i < t.size() && t[i].kind == Token::Word && !t[i].isWord("SET")) {
        out.push_back(Token::word(QStringLiteral("AS")));
        out.push_back(t[i]);
        ++i;
    }
    if (i >= t.size() || !t[i].isWord("SET"))
        throw ServerError(971, QStringLiteral("missing SET keyword"));
    ++i;
    std::size_t whereAt = t.size();
    int depth = 0;
    for (std::size_t k = i; k < t.size(); ++k) {
        if (t[k].isOp("("))
            ++depth;
        else if (t[k].isOp(")"))
            --depth;
        else if (depth == 0 && t[k].isWord("WHERE")) {
            whereAt = k;
            break;
        }
    }
    const auto tableColumns = ctx_.columns ? ctx_.columns(table) : decltype(ctx_.columns(table)){};
    out.push_back(Token::word(QStringLiteral("SET")));
    const auto assignments = splitTopLevel(t, i, whereAt);
    for (std::size_t k = 0; k < assignments.size(); ++k) {
        const Tokens& a = assignments[k];
        if (k)
            out.push_back(Token::op(QStringLiteral(",")));
        std::size_t eq = 0;
        while (eq < a.size() && !a[eq].isOp("="))
            ++eq;
        if (eq == 0 || eq >= a.size() || a[0].isOp("("))
            unimplemented(QStringLiteral("UPDATE SET with a column list"));
        const QString column = a[eq - 1].text;
        QString declType;
        for (const auto& c : tableColumns)
            if (c.first.compare(column, Qt::CaseInsensitive) == 0)
                declType = c.second;
        out.push_back(Token::word(column));
        out.push_back(Token::op(QStringLiteral("=")));
        const Tokens v =
            wrapConversion(Tokens(a.begin() + static_cast<long>(eq) + 1, a.end()), declType);
        out.insert(out.end(), v.begin(), v.end());
    }
    const Tokens rest = expr(t, whereAt, t.size());
    out.insert(out.end(), rest.begin(), rest.end());
    tr_.statements.push_back(render(finish(out)));
    return tr_;
}

Translation Translator::remove(const Tokens& t) {
    // DELETE [FROM] name [alias] [WHERE ...]
    tr_.kind = Kind::Dml;
    std::size_t i = 1;
    if (i < t.size() && t[i].isWord("FROM"))
        ++i;
    const QString table = objectName(t, i, false);
    Tokens out{Token::word(QStringLiteral("DELETE")), Token::word(QStringLiteral("FROM")),
               Token::word(table)};
    if (i < t.size() && t[i].kind == Token::Word && !t[i].isWord("WHERE")) {
        out.push_back(Token::word(QStringLiteral("AS")));
        out.push_back(t[i]);
        ++i;
    }
    const Tokens rest = expr(t, i, t.size());
    out.insert(out.end(), rest.begin(), rest.end());
    tr_.statements.push_back(render(finish(out)));
    return tr_;
}

QString Translator::dmlOrQuery(const Tokens& t, Kind* kind) {
    const std::size_t before = tr_.statements.size();
    const QString first = t.front().text;
    if (first == QLatin1String("SELECT") || first == QLatin1String("WITH"))
        select(t);
    else if (first == QLatin1String("INSERT"))
        insert(t);
    else if (first == QLatin1String("UPDATE"))
        update(t);
    else
        remove(t);
    if (kind)
        *kind = tr_.kind;
    QString s = tr_.statements.back();
    tr_.statements.resize(before);
    return s;
}

QString Translator::procedureCall(const Tokens& t) {
    // name[.name...] [ ( args ) ]
    QStringList parts;
    std::size_t i = 0;
    while (i < t.size() && t[i].kind == Token::Word) {
        parts.push_back(t[i].text);
        ++i;
        if (i + 1 < t.size() && t[i].isOp(".") && t[i + 1].kind == Token::Word)
            ++i;
        else
            break;
    }
    if (parts.isEmpty())
        unimplemented(
            QStringLiteral("PL/SQL statement '%1'").arg(t.empty() ? QString() : t.front().raw));
    const QString name = parts.join(u'.');
    if (i < t.size() && t[i].isOp(":="))
        unimplemented(QStringLiteral("PL/SQL assignment"));
    const ServerCatalog::Entry* entry = ctx_.catalog ? ctx_.catalog->find(name) : nullptr;
    if (!entry)
        throw ServerError(ora::NotDeclared,
                          QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name));
    if (!entry->isProcedure)
        throw ServerError(
            ora::NotDeclared,
            QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(name));
    std::vector<Tokens> args;
    if (i < t.size()) {
        if (!t[i].isOp("("))
            throw ServerError(ora::NotDeclared,
                              QStringLiteral("PLS-00103: unexpected symbol after '%1'").arg(name));
        const std::size_t close = matchingParen(t, i);
        if (close + 1 != t.size())
            throw ServerError(ora::NotDeclared,
                              QStringLiteral("PLS-00103: unexpected symbol after '%1'").arg(name));
        if (close > i + 1)
            args = splitTopLevel(t, i + 1, close);
    }
    if (!tr_.calledObjects.contains(entry->name))
        tr_.calledObjects.push_back(entry->name);
    Tokens out{Token::word(QStringLiteral("SELECT"))};
    appendCall(out, sqliteName(entry->name), args);
    return render(finish(out));
}

Translation Translator::block(const Tokens& t) {
    // BEGIN stmt; stmt; ... END;  (the final ';' is already gone)
    if (!t.back().isWord("END"))
        throw ServerError(ora::NotDeclared,
                          QStringLiteral("PLS-00103: encountered end of input, expecting END"));
    std::vector<Tokens> body;
    Tokens current;
    int caseDepth = 0;
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        const Token& tok = t[i];
        if (tok.kind == Token::Word) {
            if (tok.text == QLatin1String("CASE"))
                ++caseDepth;
            else if (tok.text == QLatin1String("END") && caseDepth > 0)
                --caseDepth;
            else if (current.empty() &&
                     (tok.text == QLatin1String("IF") || tok.text == QLatin1String("LOOP") ||
                      tok.text == QLatin1String("FOR") || tok.text == QLatin1String("WHILE") ||
                      tok.text == QLatin1String("DECLARE") || tok.text == QLatin1String("BEGIN") ||
                      tok.text == QLatin1String("EXCEPTION") ||
                      tok.text == QLatin1String("RAISE") || tok.text == QLatin1String("EXECUTE")))
                unimplemented(QStringLiteral("PL/SQL %1").arg(tok.text));
        }
        if (tok.isOp(";") && caseDepth == 0) {
            if (!current.empty())
                body.push_back(std::move(current));
            current.clear();
            continue;
        }
        current.push_back(tok);
    }
    if (!current.empty())
        throw ServerError(ora::NotDeclared,
                          QStringLiteral("PLS-00103: encountered END, expecting ';'"));
    tr_.kind = Kind::Block;
    std::vector<QString> statements;
    for (const Tokens& s : body) {
        const QString first = s.front().text;
        if (s.size() == 1 && first == QLatin1String("NULL"))
            continue;
        if (first == QLatin1String("COMMIT") || first == QLatin1String("ROLLBACK"))
            unimplemented(QStringLiteral("%1 inside a block").arg(first));
        if (first == QLatin1String("SELECT") || first == QLatin1String("WITH")) {
            unimplemented(QStringLiteral("SELECT INTO"));
        } else if (first == QLatin1String("INSERT") || first == QLatin1String("UPDATE") ||
                   first == QLatin1String("DELETE")) {
            statements.push_back(dmlOrQuery(s, nullptr));
        } else {
            statements.push_back(procedureCall(s));
        }
    }
    tr_.kind = Kind::Block;
    tr_.statements = std::move(statements);
    return tr_;
}

Translation Translator::create(const Tokens& t) {
    std::size_t i = 1;
    bool replace = false;
    if (i + 1 < t.size() && t[i].isWord("OR") && t[i + 1].isWord("REPLACE")) {
        replace = true;
        i += 2;
    }
    bool global = false;
    if (i + 1 < t.size() && t[i].isWord("GLOBAL") && t[i + 1].isWord("TEMPORARY")) {
        global = true;
        i += 2;
    }
    bool unique = false;
    if (i < t.size() && t[i].isWord("UNIQUE")) {
        unique = true;
        ++i;
    }
    if (i >= t.size())
        throw ServerError(901, QStringLiteral("invalid CREATE command"));
    const QString what = t[i].text;
    ++i;
    tr_.kind = Kind::Ddl;
    if (what == QLatin1String("USER") || what == QLatin1String("ROLE")) {
        tr_.kind = what == QLatin1String("USER") ? Kind::CreateUser : Kind::CreateRole;
        tr_.objectName = objectName(t, i, false);
        if (tr_.kind == Kind::CreateUser) {
            tr_.newSchemas.push_back(tr_.objectName);
        }
        if (i + 2 < t.size() + 0 && t[i].isWord("IDENTIFIED") && t[i + 1].isWord("BY")) {
            tr_.secret = t[i + 2].raw;
            tr_.hasSecret = true;
            i += 3;
        } else if (i + 1 < t.size() && t[i].isWord("NOT") && t[i + 1].isWord("IDENTIFIED")) {
            i += 2;
        } else if (tr_.kind == Kind::CreateUser) {
            throw ServerError(988, QStringLiteral("missing or invalid password(s)"));
        }
        return tr_;
    }
    if (what == QLatin1String("TABLE")) {
        const QString name = objectName(t, i, true);
        std::size_t end = t.size();
        if (global) {
            if (end >= 4 && t[end - 4].isWord("ON") && t[end - 3].isWord("COMMIT") &&
                t[end - 2].isWord("PRESERVE") && t[end - 1].isWord("ROWS"))
                end -= 4;
            else
                unimplemented(QStringLiteral("temporary table without ON COMMIT PRESERVE ROWS"));
        }
        if (end >= 2 && t[end - 2].isWord("TABLESPACE"))
            end -= 2;
        Tokens body = expr(t, i, end);
        // DEFAULT SYSDATE needs parentheses in SQLite.
        Tokens fixed;
        for (std::size_t k = 0; k < body.size(); ++k) {
            fixed.push_back(body[k]);
            if (body[k].isWord("DEFAULT") && k + 1 < body.size() &&
                body[k + 1].kind == Token::Word && k + 2 < body.size() && body[k + 2].isOp("(")) {
                const std::size_t close = matchingParen(body, k + 2);
                fixed.push_back(Token::op(QStringLiteral("(")));
                fixed.insert(fixed.end(), body.begin() + static_cast<long>(k) + 1,
                             body.begin() + static_cast<long>(close) + 1);
                fixed.push_back(Token::op(QStringLiteral(")")));
                k = close;
            }
        }
        const QString rest = render(fixed);
        if (global) {
            tr_.gttName = name;
            tr_.gttDdl = QStringLiteral("CREATE TEMP TABLE %1 %2").arg(name, rest);
            tr_.statements.push_back(tr_.gttDdl);
        } else {
            tr_.statements.push_back(QStringLiteral("CREATE TABLE %1 %2").arg(name, rest));
        }
        return tr_;
    }
    if (global)
        throw ServerError(901, QStringLiteral("invalid CREATE command"));
    if (what == QLatin1String("INDEX")) {
        const QString name = objectName(t, i, true);
        if (i >= t.size() || !t[i].isWord("ON"))
            throw ServerError(969, QStringLiteral("missing ON keyword"));
        ++i;
        const QString table = objectName(t, i, true);
        std::size_t end = t.size();
        if (end >= 2 && t[end - 2].isWord("TABLESPACE"))
            end -= 2;
        tr_.statements.push_back(QStringLiteral("CREATE %1INDEX %2 ON %3 %4")
                                     .arg(unique ? QStringLiteral("UNIQUE ") : QString(), name,
                                          table, render(expr(t, i, end))));
        return tr_;
    }
    if (what == QLatin1String("VIEW") ||
        (what == QLatin1String("FORCE") && i < t.size() && t[i++].isWord("VIEW"))) {
        const QString name = objectName(t, i, true);
        if (replace)
            tr_.statements.push_back(QStringLiteral("DROP VIEW IF EXISTS %1").arg(name));
        QString columns;
        if (i < t.size() && t[i].isOp("(")) {
            const std::size_t close = matchingParen(t, i);
            columns = render(
                Tokens(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(close) + 1));
            i = close + 1;
        }
        if (i >= t.size() || !t[i].isWord("AS"))
            throw ServerError(905, QStringLiteral("missing keyword"));
        ++i;
        const Tokens query(t.begin() + static_cast<long>(i), t.end());
        const Tokens body = finish(expr(query));
        if (!tr_.bindNames.isEmpty())
            throw ServerError(
                1027, QStringLiteral("bind variables not allowed for data definition operations"));
        tr_.statements.push_back(
            QStringLiteral("CREATE VIEW %1%2 AS %3")
                .arg(name, columns.isEmpty() ? QString() : QStringLiteral(" ") + columns,
                     render(body)));
        return tr_;
    }
    unimplemented(QStringLiteral("CREATE %1").arg(what));
}

Translation Translator::drop(const Tokens& t) {
    if (t.size() < 3)
        throw ServerError(950, QStringLiteral("invalid DROP option"));
    const QString what = t[1].text;
    std::size_t i = 2;
    if (what == QLatin1String("USER") || what == QLatin1String("ROLE")) {
        tr_.kind = what == QLatin1String("USER") ? Kind::DropUser : Kind::DropRole;
        tr_.objectName = objectName(t, i, false);
        return tr_;
    }
    if (what != QLatin1String("TABLE") && what != QLatin1String("VIEW") &&
        what != QLatin1String("INDEX"))
        unimplemented(QStringLiteral("DROP %1").arg(what));
    const QString name = objectName(t, i, false);
    tr_.kind = Kind::Ddl;
    if (what == QLatin1String("TABLE"))
        tr_.droppedTable = name;
    tr_.statements.push_back(QStringLiteral("DROP %1 %2").arg(what, name));
    return tr_;
}

Translation Translator::alter(const Tokens& t) {
    if (t.size() >= 2 && t[1].isWord("SESSION")) {
        // ALTER SESSION SET NAME = 'value'
        if (t.size() != 6 || !t[2].isWord("SET") || !t[4].isOp("=") || t[5].kind != Token::String)
            unimplemented(QStringLiteral("this ALTER SESSION"));
        tr_.kind = Kind::AlterSession;
        tr_.settingName = t[3].text;
        tr_.settingValue = t[5].text;
        if (tr_.settingName != QLatin1String("NLS_NUMERIC_CHARACTERS") &&
            tr_.settingName != QLatin1String("NLS_DATE_FORMAT"))
            unimplemented(QStringLiteral("ALTER SESSION SET %1").arg(tr_.settingName));
        return tr_;
    }
    if (t.size() >= 6 && (t[1].isWord("USER") || t[1].isWord("ROLE")) &&
        t[3].isWord("IDENTIFIED") && t[4].isWord("BY")) {
        tr_.kind = t[1].isWord("USER") ? Kind::AlterUser : Kind::AlterRole;
        tr_.objectName = t[2].text;
        tr_.secret = t[5].raw;
        tr_.hasSecret = true;
        return tr_;
    }
    unimplemented(QStringLiteral("ALTER %1").arg(t.size() > 1 ? t[1].text : QString()));
}

Translation Translator::setRole(const Tokens& t) {
    // SET ROLE name [IDENTIFIED BY password] | SET ROLE NONE
    if (t.size() < 3 || !t[1].isWord("ROLE"))
        unimplemented(QStringLiteral("SET %1").arg(t.size() > 1 ? t[1].text : QString()));
    tr_.kind = Kind::SetRole;
    if (t[2].isWord("NONE") && t.size() == 3)
        return tr_;
    if (t[2].isWord("ALL"))
        unimplemented(QStringLiteral("SET ROLE ALL"));
    tr_.objectName = t[2].text;
    if (t.size() == 3)
        return tr_;
    if (t.size() == 6 && t[3].isWord("IDENTIFIED") && t[4].isWord("BY")) {
        tr_.secret = t[5].raw;
        tr_.hasSecret = true;
        return tr_;
    }
    unimplemented(QStringLiteral("SET ROLE with more than one role"));
}

Translation Translator::run(const QString& sql) {
    // SET ROLE ... IDENTIFIED BY takes the rest of the text as the password, whatever characters
    // it holds, ';' included (the module appends a configured password unquoted, and sends no
    // terminator; a script's statements come here without theirs).
    static const QRegularExpression setRolePattern(
        QStringLiteral("^\\s*SET\\s+ROLE\\s+([A-Za-z_][A-Za-z0-9_$#]*)\\s+IDENTIFIED\\s+BY\\s+(.*?)"
                       "\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = setRolePattern.match(sql); m.hasMatch()) {
        tr_.kind = Kind::SetRole;
        tr_.objectName = m.captured(1).toUpper();
        QString secret = m.captured(2);
        if (secret.size() >= 2 && secret.startsWith(u'"') && secret.endsWith(u'"'))
            secret = secret.mid(1, secret.size() - 2)
                         .replace(QStringLiteral("\"\""), QStringLiteral("\""));
        tr_.secret = secret;
        tr_.hasSecret = true;
        return tr_;
    }
    Tokens t = tokenize(sql);
    while (!t.empty() && t.back().isOp(";") &&
           !(t.size() >= 2 && t[t.size() - 2].isWord("END") && t.front().isWord("BEGIN")))
        t.pop_back();
    if (!t.empty() && t.front().isWord("BEGIN") && t.back().isOp(";"))
        t.pop_back();
    if (t.empty())
        throw ServerError(900, QStringLiteral("invalid SQL statement"));
    for (const Token& tok : t)
        if (tok.isOp(";") && !t.front().isWord("BEGIN"))
            throw ServerError(911, QStringLiteral("invalid character"));
    const QString first = t.front().text;
    if (t.front().kind != Token::Word)
        throw ServerError(900, QStringLiteral("invalid SQL statement"));
    if (first == QLatin1String("SELECT") || first == QLatin1String("WITH"))
        return select(t);
    if (first == QLatin1String("INSERT"))
        return insert(t);
    if (first == QLatin1String("UPDATE"))
        return update(t);
    if (first == QLatin1String("DELETE"))
        return remove(t);
    if (first == QLatin1String("BEGIN"))
        return block(t);
    if (first == QLatin1String("DECLARE"))
        unimplemented(QStringLiteral("PL/SQL DECLARE"));
    if (first == QLatin1String("CREATE"))
        return create(t);
    if (first == QLatin1String("DROP"))
        return drop(t);
    if (first == QLatin1String("ALTER"))
        return alter(t);
    if (first == QLatin1String("SET"))
        return setRole(t);
    if (first == QLatin1String("TRUNCATE") && t.size() >= 3 && t[1].isWord("TABLE")) {
        std::size_t i = 2;
        tr_.kind = Kind::Dml;
        tr_.statements.push_back(QStringLiteral("DELETE FROM %1").arg(objectName(t, i, false)));
        return tr_;
    }
    if (first == QLatin1String("COMMIT") || first == QLatin1String("ROLLBACK")) {
        if (t.size() > 2 || (t.size() == 2 && !t[1].isWord("WORK")))
            unimplemented(QStringLiteral("%1 with options").arg(first));
        tr_.kind = Kind::Transaction;
        tr_.statements.push_back(first);
        return tr_;
    }
    if (first == QLatin1String("COMMENT") || first == QLatin1String("GRANT") ||
        first == QLatin1String("REVOKE")) {
        tr_.kind = Kind::Noop; // privileges and comments are not kept
        return tr_;
    }
    unimplemented(first);
}

} // namespace

Translation translate(const QString& sql, const TranslationContext& context) {
    Translator tr(context);
    return tr.run(sql);
}

QString sqliteName(const QString& qualifiedName) {
    return QString(qualifiedName).toUpper().replace(u'.', QStringLiteral("__"));
}

QString maskSecrets(const QString& sql) {
    // The rest of the statement: SET ROLE takes all of it as the password.
    static const QRegularExpression re(QStringLiteral("(IDENTIFIED\\s+BY\\s+)\\S.*$"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    QString out = sql;
    out.replace(re, QStringLiteral("\\1********"));
    return out;
}

} // namespace korva::suitedb::detail
