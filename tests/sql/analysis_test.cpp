// The analysis stage: names resolved as Oracle resolves them, the static errors at their place,
// the types it gives the writers, and where an INSERT's values go.
#include "suitedb/sql/analysis.h"
#include "suitedb/sql/expression_equality.h"
#include "suitedb/sql/parser.h"

#include <gtest/gtest.h>

namespace {

using namespace korva::suitedb::sql;
namespace OraError = korva::suitedb::OraError;

// MOV (ID NUMBER, DATA DATE, NOME VARCHAR2) and ITEM (ID NUMBER, DESCRICAO VARCHAR2) in schema
// S; any other table is unknown.
class Catalog : public SchemaCatalog {
public:
    std::optional<std::vector<CatalogColumn>> columnsOf(const QualifiedName& name) const override {
        const QString table = name.parts.back().text;
        if (table == QLatin1String("MOV"))
            return std::vector<CatalogColumn>{{QStringLiteral("ID"), ValueType::Number},
                                              {QStringLiteral("DATA"), ValueType::Date},
                                              {QStringLiteral("NOME"), ValueType::Text}};
        if (table == QLatin1String("ITEM"))
            return std::vector<CatalogColumn>{{QStringLiteral("ID"), ValueType::Number},
                                              {QStringLiteral("DESCRICAO"), ValueType::Text}};
        return std::nullopt;
    }
};

struct Analysed {
    StatementPtr statement;
    Analysis analysis;
};

Analysed analysed(const char* sql) {
    Analysed a{parseStatement(QString::fromUtf8(sql)), {}};
    a.analysis = analyse(*a.statement, Catalog());
    return a;
}

struct ErrorCase {
    const char* sql;
    int code;   // 0: analysed without error
    int column; // where the error points
};

TEST(Analysis, ResolvesNamesAsOracleDoes) {
    const ErrorCase cases[] = {
        // A select-list alias is not visible in WHERE, GROUP BY or HAVING; it is in ORDER BY.
        {"SELECT NOME N FROM S.MOV WHERE N = 'a'", OraError::InvalidIdentifier, 32},
        {"SELECT NOME N FROM S.MOV GROUP BY N", OraError::InvalidIdentifier, 35},
        {"SELECT NOME N FROM S.MOV ORDER BY N", 0, 0},
        {"SELECT NADA FROM S.MOV", OraError::InvalidIdentifier, 8},
        {"SELECT M.NADA FROM S.MOV M", OraError::InvalidIdentifier, 8},
        {"SELECT MOV.NOME FROM S.MOV", 0, 0},
        // Two items with the column: it must be qualified.
        {"SELECT ID FROM S.MOV, S.ITEM", OraError::AmbiguousColumn, 8},
        {"SELECT M.ID FROM S.MOV M, S.ITEM I WHERE M.ID = I.ID", 0, 0},
        {"SELECT ID FROM S.MOV JOIN S.ITEM USING (ID)", 0, 0},
        {"SELECT X.ID FROM (SELECT M.ID, I.ID FROM S.MOV M, S.ITEM I) X", OraError::AmbiguousColumn,
         8},
        // Sub-queries in FROM and WITH offer their columns by alias, `*` expanded.
        {"SELECT X.N FROM (SELECT NOME N FROM S.MOV) X", 0, 0},
        {"SELECT X.NOME FROM (SELECT NOME N FROM S.MOV) X", OraError::InvalidIdentifier, 8},
        {"SELECT X.NOME FROM (SELECT * FROM S.MOV) X", 0, 0},
        {"WITH W (K) AS (SELECT ID FROM S.MOV) SELECT K FROM W", 0, 0},
        {"WITH W AS (SELECT ID FROM S.MOV) SELECT NOME FROM W", OraError::InvalidIdentifier, 41},
        // A correlated sub-query sees the outer block; the inner block's own column wins.
        {"SELECT NOME FROM S.MOV M WHERE EXISTS (SELECT 1 FROM S.ITEM WHERE DESCRICAO = NOME)", 0,
         0},
        {"SELECT NOME FROM S.MOV WHERE ID IN (SELECT ID FROM S.ITEM)", 0, 0},
        // A table the catalog does not know may have any column; its qualifier may be a schema.
        {"SELECT QUALQUER FROM S.OUTRA", 0, 0},
        {"SELECT NADA FROM S.MOV, S.OUTRA", 0, 0},
        {"SELECT S.SEQ.NEXTVAL, SYSDATE, USER, ROWNUM FROM S.MOV", 0, 0},
        {"SELECT PKG.F(ID) FROM S.MOV", 0, 0},
        {"SELECT DUMMY FROM DUAL", 0, 0},
        // DML: the target's columns and the number of values.
        {"UPDATE S.MOV SET NADA = 1", OraError::InvalidIdentifier, 18},
        {"UPDATE S.MOV M SET NOME = 'x' WHERE M.NADA = 1", OraError::InvalidIdentifier, 37},
        {"DELETE FROM S.MOV WHERE NADA = 1", OraError::InvalidIdentifier, 25},
        {"INSERT INTO S.MOV (ID, NADA) VALUES (1, 2)", OraError::InvalidIdentifier, 24},
        {"INSERT INTO S.MOV (ID, NOME) VALUES (1, 'a', 3)", OraError::TooManyValues, 46},
        {"INSERT INTO S.MOV VALUES (1, SYSDATE)", OraError::NotEnoughValues, 30},
        {"INSERT INTO S.ITEM SELECT ID, NOME, DATA FROM S.MOV", OraError::TooManyValues, 20},
        {"INSERT INTO S.OUTRA VALUES (1, 2, 3)", 0, 0},
        // Branches of one type: a NUMBER beside a text or a DATE is refused; NVL and NVL2
        // convert between texts and NUMBERs.
        {"SELECT CASE WHEN ID > 1 THEN NOME ELSE 0 END FROM S.MOV", OraError::InconsistentDatatypes,
         40},
        {"SELECT COALESCE(DATA, ID) FROM S.MOV", OraError::InconsistentDatatypes, 23},
        {"SELECT NVL(DATA, 0) FROM S.MOV", OraError::InconsistentDatatypes, 18},
        {"SELECT NVL(ID, 'x'), NVL2(NOME, ID, '0') FROM S.MOV", 0, 0},
        {"SELECT CASE WHEN ID > 1 THEN ID WHEN ID < 0 THEN NULL ELSE :B END FROM S.MOV", 0, 0},
        // Built-in functions take their number of arguments.
        {"SELECT SUBSTR(NOME) FROM S.MOV", OraError::InvalidArgumentCount, 8},
        {"SELECT UPPER(NOME, 1) FROM S.MOV", OraError::InvalidArgumentCount, 8},
        {"SELECT DECODE(ID, 1) FROM S.MOV", OraError::NotEnoughArguments, 8},
        {"SELECT DECODE(ID, 1, 'um', 2, 'dois', 'outro'), COUNT(*) OVER () FROM S.MOV", 0, 0},
        // Row values: = and <> with a row of their width or a sub-query of as many columns.
        {"SELECT 1 FROM S.MOV WHERE (ID, NOME) IN ((1, 'a'), (2, 'b'))", 0, 0},
        {"SELECT 1 FROM S.MOV WHERE (ID, NOME) > (1, 'a')", OraError::InvalidRelationalOperator,
         27},
        {"SELECT 1 FROM S.MOV WHERE (ID, NOME) IN ((1, 'a'), 2)",
         OraError::InvalidRelationalOperator, 52},
        {"SELECT 1 FROM S.MOV WHERE (ID, NOME) = (SELECT ID FROM S.ITEM)",
         OraError::NotEnoughValues, 40},
        {"SELECT 1 FROM S.MOV WHERE (ID, NADA) = (1, 2)", OraError::InvalidIdentifier, 32},
        {"SELECT (ID, NOME) FROM S.MOV", OraError::MissingRightParen, 13},
        {"SELECT (SELECT ID, NOME FROM S.MOV) FROM DUAL", OraError::TooManyValues, 8},
        // The block passes run here too.
        {"SELECT NOME, COUNT(*) FROM S.MOV", OraError::NotSingleGroup, 8},
        {"SELECT UPPER(NOME), COUNT(*) FROM S.MOV GROUP BY UPPER(NOME)", 0, 0},
        {"SELECT UPPER(NOME), COUNT(*) FROM S.MOV GROUP BY LOWER(NOME)",
         OraError::NotGroupByExpression, 14},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            analysed(c.sql);
            EXPECT_EQ(c.code, 0) << "analysed without error";
        } catch (const ParseError& e) {
            EXPECT_EQ(e.code(), c.code) << e.message().toStdString();
            EXPECT_EQ(e.position().column, c.column) << e.message().toStdString();
        }
    }
}

TEST(Analysis, NamesTheIdentifierAsOracleDoes) {
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT NOME N FROM S.MOV WHERE N = 'a'", "\"N\": invalid identifier"},
        {"SELECT M.NADA FROM S.MOV M", "\"M\".\"NADA\": invalid identifier"},
        {"SELECT ID FROM S.MOV, S.ITEM", "column ambiguously defined"},
        {"SELECT NVL(DATA, 0) FROM S.MOV", "inconsistent datatypes: expected DATE got NUMBER"},
    };
    for (const auto& [sql, text] : cases)
        try {
            analysed(sql);
            ADD_FAILURE() << sql;
        } catch (const ParseError& e) {
            EXPECT_EQ(e.text().toStdString(), text) << sql;
        }
}

TEST(Analysis, TypesColumnsThroughScopesAndSubqueries) {
    const Analysed a = analysed(
        "SELECT X.N, X.D + 1, M.ID, (SELECT MAX(DESCRICAO) FROM S.ITEM WHERE ITEM.ID = M.ID), "
        "Q.K FROM (SELECT NOME N, DATA D FROM S.MOV) X, S.MOV M, S.OUTRA Q ORDER BY 1");
    const auto& items = a.statement->as<SelectStatement>().query->items;
    const ValueType expected[] = {ValueType::Text, ValueType::Date, ValueType::Number,
                                  ValueType::Unknown, ValueType::Unknown};
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t k = 0; k < items.size(); ++k)
        EXPECT_EQ(a.analysis.typeOf(*items[k].expr), expected[k]) << k;
}

TEST(Analysis, FindsTheColumnOfEveryInsertedValue) {
    {
        const Analysed a = analysed("INSERT INTO S.MOV (NOME, ID) VALUES ('a', 1)");
        const auto& values = a.statement->as<InsertStatement>().values;
        EXPECT_EQ(a.analysis.insertTarget(*values[0]), QStringLiteral("NOME"));
        EXPECT_EQ(a.analysis.insertTarget(*values[1]), QStringLiteral("ID"));
    }
    {
        // Every operand of a set operation goes to the same columns, in order.
        const Analysed a = analysed("INSERT INTO S.ITEM SELECT ID, NOME FROM S.MOV UNION ALL "
                                    "SELECT 2, 'b' FROM DUAL");
        const Query& q = *a.statement->as<InsertStatement>().query;
        for (const Query* block : {q.left.get(), q.right.get()}) {
            EXPECT_EQ(a.analysis.insertTarget(*block->items[0].expr), QStringLiteral("ID"));
            EXPECT_EQ(a.analysis.insertTarget(*block->items[1].expr), QStringLiteral("DESCRICAO"));
        }
    }
}

TEST(ExpressionEquality, ComparesStructureNotPositions) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"UPPER(m.nome)", "upper( M.NOME )", true},
        {"a + b * c", "a+(b*c)", true},
        {"a + b", "b + a", false},
        {"'a'", "'A'", false},
        {"\"a\"", "a", false},
        {"NVL(a, 0)", "NVL(a, 1)", false},
        {"COUNT(DISTINCT a)", "COUNT(a)", false},
        {"SUM(a) OVER (PARTITION BY b)", "SUM(a) OVER (PARTITION BY c)", false},
        {"CASE WHEN a = 1 THEN 'x' END", "CASE WHEN a = 1 THEN 'x' END", true},
        {"(SELECT 1 FROM dual)", "( select 1 from DUAL )", true},
        {"CAST(a AS NUMBER(5,2))", "CAST(a AS NUMBER(5,3))", false},
    };
    for (const auto& [left, right, same] : cases)
        EXPECT_EQ(sameExpression(*parseExpression(QString::fromUtf8(left)),
                                 *parseExpression(QString::fromUtf8(right))),
                  same)
            << left << " / " << right;
}

} // namespace
