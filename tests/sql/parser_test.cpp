// The parser's trees, its refusals and the positions of its errors; the printer's text.
#include "suitedb/sql/oracle_errors.h"
#include "suitedb/sql/parser.h"
#include "suitedb/sql/printer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace korva::suitedb::sql;
using korva::suitedb::findOracleError;
using korva::suitedb::OracleErrorEntry;
using korva::suitedb::oracleErrors;

// A refused statement throws out of here uncaught, so a table test that calls this stops at that
// input and leaves its later rows unrun; a wrong text is a plain mismatch and the loop goes on.
std::string canonical(const char* sql) {
    return toOracleText(*parseStatement(QString::fromUtf8(sql)), Secrets::Show).toStdString();
}

// An expression is printed without the surrounding statement, so a table row can hold just the
// operators under test. Like `canonical`, it lets a ParseError pass to the test.
std::string canonicalExpr(const char* sql) {
    return toOracleText(*parseExpression(QString::fromUtf8(sql))).toStdString();
}

// The error `sql` raises; fails the test when it parses.
std::optional<ParseError> errorOf(const QString& sql) {
    // Only ParseError counts as a refusal. Anything else thrown by the parser leaves this function
    // and fails the test as an unexpected exception.
    try {
        parseStatement(sql);
    } catch (const ParseError& e) {
        // The error is copied into the result, since the caught object is gone once the handler
        // ends.
        return e;
    }
    // ADD_FAILURE records the failure but does not return, so callers still get an empty optional
    // and must test it before reading the error.
    ADD_FAILURE() << "parsed: " << sql.toStdString();
    return std::nullopt;
}

// Both fields are UTF-8. The expected text is compared with a std::string, so the contents are
// compared, not the pointers.
struct TextCase {
    const char* input;
    const char* expected;
};

// Parentheses are printed only where precedence needs them, so the canonical text shows how
// the parser grouped the operators.
TEST(Expressions, GroupByOracleOperatorPrecedence) {
    // Each row with parentheses tests whether dropping them would change the value. With 5, 3 and
    // 1, "a - (b - c)" is 3 but "a - b - c" is 1, so the right-hand pair stays, while "(a - b) -
    // c" loses its pair because subtraction groups to the left anyway. Other rows fix the
    // spelling: plain names go to upper case, quoted names and number literals stay as written,
    // COUNT(ALL b) drops its ALL, and a call with empty parentheses stays distinct from the bare
    // name.
    const TextCase cases[] = {
        {"a + b * c", "A + B * C"},
        {"(a + b) * c", "(A + B) * C"},
        {"a - (b - c)", "A - (B - C)"},
        {"(a - b) - c", "A - B - C"},
        {"a / b / c", "A / B / C"},
        {"a / (b * c)", "A / (B * C)"},
        {"a || b + 1", "A || B + 1"}, // || binds like + and -, to the left
        {"a || (b + 1)", "A || (B + 1)"},
        {"-a * b", "-A * B"},
        {"-(a * b)", "-(A * B)"},
        {"- -1", "- -1"}, // never "--1", a comment
        {"- (-1)", "- -1"},
        {"a OR b AND c", "A OR B AND C"},
        {"(a OR b) AND c", "(A OR B) AND C"},
        {"NOT a = 1 AND b = 2", "NOT A = 1 AND B = 2"},
        {"NOT (a = 1 AND b = 2)", "NOT (A = 1 AND B = 2)"},
        {"(NOT a) = b", "(NOT A) = B"},
        {"a = (b = c)", "A = (B = C)"},
        {"a + 1 BETWEEN b AND c * 2", "A + 1 BETWEEN B AND C * 2"},
        {"x NOT BETWEEN 1 AND 2 OR y IS NOT NULL", "X NOT BETWEEN 1 AND 2 OR Y IS NOT NULL"},
        {"(a OR b) IS NULL", "(A OR B) IS NULL"},
        {"nome || 'x' LIKE 'A%' ESCAPE '\\'", "NOME || 'x' LIKE 'A%' ESCAPE '\\'"},
        {"a NOT IN (1, 2 + 3)", "A NOT IN (1, 2 + 3)"},
        {"CASE WHEN a = 1 THEN 'x' ELSE 'y' END || 'z'",
         "CASE WHEN A = 1 THEN 'x' ELSE 'y' END || 'z'"},
        {"CASE a WHEN 1 THEN 2 END", "CASE A WHEN 1 THEN 2 END"},
        {"'it''s'", "'it''s'"},
        {"\"Descrição\" + t.\"x\"\"y\"", "\"Descrição\" + T.\"x\"\"y\""},
        {"korva.pkg_korva.get_empresa", "KORVA.PKG_KORVA.GET_EMPRESA"},
        {"korva.pkg_korva.get_empresa()", "KORVA.PKG_KORVA.GET_EMPRESA()"},
        {"DATE '2024-01-31'", "DATE '2024-01-31'"},
        {"extract(year from d) + 1", "EXTRACT(YEAR FROM D) + 1"},
        {"CAST(x AS NUMBER(10,2))", "CAST(X AS NUMBER(10,2))"},
        {"count(*) + count(DISTINCT a) + count(ALL b)", "COUNT(*) + COUNT(DISTINCT A) + COUNT(B)"},
        {"1.50e3 + .5", "1.50e3 + .5"},
    };
    // EXPECT rather than ASSERT lets one run show each row whose text differs; the input is added
    // because the two texts alone may not tell which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(canonicalExpr(c.input), c.expected) << c.input;
}

// Parentheses leave no node of their own: "(a + b)" reports Additive, the level of the sum inside.
// In "f(a + b)" the sum is enclosed by the call, so the whole is Primary, as is a sub-query in
// parentheses.
TEST(Expressions, NodesKnowTheirPrecedence) {
    // The table has its own row type because the expected value is an enumerator, which TextCase
    // cannot hold.
    const struct {
        const char* input;
        Precedence precedence;
    } cases[] = {
        {"a OR b", Precedence::Or},
        {"a AND b", Precedence::And},
        {"NOT a", Precedence::Not},
        {"a <= b", Precedence::Comparison},
        {"a LIKE b", Precedence::Comparison},
        {"a IN (1)", Precedence::Comparison},
        {"a IS NULL", Precedence::Comparison},
        {"a || b", Precedence::Additive},
        {"a / b", Precedence::Multiplicative},
        {"-a", Precedence::Unary},
        {"(a + b)", Precedence::Additive},
        {"f(a + b)", Precedence::Primary},
        {"(SELECT 1 FROM dual)", Precedence::Primary},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseExpression(QString::fromUtf8(c.input))->precedence(), c.precedence)
            << c.input;
}

// A bind carries two forms: `name`, in upper case, under which :Empresa and :empresa are the same
// bind, and `spelling`, kept as written for the printer. Merging the two would break either the
// match or the printed text.
TEST(Expressions, KeepBindsByNameAndOuterJoinMarks) {
    auto e =
        parseExpression(QStringLiteral("m.codigo = :Empresa AND x.y(+) = :1 AND :empresa > 0"));
    // AND groups to the left, so the tree is ((first AND second) AND third). `top.left` is the
    // inner AND with the first two comparisons, and `top.right` is the comparison with 0. The
    // references below point into the tree owned by `e`, which must outlive them.
    const auto& top = e->as<Binary>();
    const auto& first = top.left->as<Binary>().left->as<Binary>();
    const auto& bind = first.right->as<BindRef>();
    EXPECT_EQ(bind.name, QStringLiteral("EMPRESA"));
    EXPECT_EQ(bind.spelling, QStringLiteral("Empresa"));
    const auto& second = top.left->as<Binary>().right->as<Binary>();
    // The (+) mark is a flag on the name node and not part of the name, so `joined()` gives X.Y
    // without it and the printer has to add it back.
    EXPECT_TRUE(second.left->as<NameRef>().outerJoin);
    EXPECT_EQ(second.left->as<NameRef>().name.joined(), QStringLiteral("X.Y"));
    // A numbered bind is stored the same way as a named one, with its digits as text.
    EXPECT_EQ(second.right->as<BindRef>().name, QStringLiteral("1"));
    EXPECT_EQ(top.right->as<Binary>().left->as<BindRef>().name, QStringLiteral("EMPRESA"));
    // The printed text shows both spellings of the one bind, so the printer must take `spelling`;
    // printing `name` would give :EMPRESA twice.
    EXPECT_EQ(toOracleText(*e),
              QStringLiteral("M.CODIGO = :Empresa AND X.Y(+) = :1 AND :empresa > 0"));
}

TEST(Expressions, RecordPositions) {
    auto e = parseExpression(QStringLiteral("a +\n  f(b)"));
    const auto& add = e->as<Binary>();
    // A binary node starts where its left operand starts, here column 1, and not at its operator,
    // which is in column 3.
    EXPECT_EQ(add.pos.line, 1);
    EXPECT_EQ(add.pos.column, 1);
    EXPECT_EQ(add.right->pos.line, 2);
    EXPECT_EQ(add.right->pos.column, 3);
    EXPECT_EQ(add.right->pos.offset, 6);
}

// Canonical text drops what carries no meaning in the tree and keeps some choices of the writer.
// LEFT OUTER JOIN becomes LEFT JOIN, FETCH NEXT 5 ROW becomes FETCH FIRST 5 ROWS, and comments and
// hints vanish, but an alias keeps or lacks its AS as written and an explicit ASC stays. The left
// operand of a UNION loses its parentheses unless it has its own ORDER BY, which could not stand
// before the UNION without them.
TEST(Queries, PrintCanonically) {
    const TextCase cases[] = {
        // joins: (+), ANSI joins, schema-qualified tables, aliases
        {"select m.nome from korva_mat.material m, korva_mat.grupo g "
         "where g.codigo_grupo (+) = m.codigo_grupo",
         "SELECT M.NOME FROM KORVA_MAT.MATERIAL M, KORVA_MAT.GRUPO G "
         "WHERE G.CODIGO_GRUPO(+) = M.CODIGO_GRUPO"},
        {"select * from a left outer join b on a.x = b.x join c using (y) cross join d",
         "SELECT * FROM A LEFT JOIN B ON A.X = B.X JOIN C USING (Y) CROSS JOIN D"},
        {"select a.* , b.c \"Código\" from a, (select 1 c from dual) b",
         "SELECT A.*, B.C \"Código\" FROM A, (SELECT 1 C FROM DUAL) B"},
        {"select 1 from a join (b join c on b.x = c.x) on a.x = b.x",
         "SELECT 1 FROM A JOIN (B JOIN C ON B.X = C.X) ON A.X = B.X"},
        // KEEP
        {"select max(a) keep (dense_rank last order by b desc, c) from t",
         "SELECT MAX(A) KEEP (DENSE_RANK LAST ORDER BY B DESC, C) FROM T"},
        // grouping sets
        {"select a, sum(b) from t group by grouping sets ((a, c), a, ()), rollup (a, b), cube(c)",
         "SELECT A, SUM(B) FROM T GROUP BY GROUPING SETS((A, C), A, ()), ROLLUP(A, B), CUBE(C)"},
        // row values
        {"select 1 from t where (a,b) in ((1,2),(3,4)) and (a, b) <> (select x, y from u)",
         "SELECT 1 FROM T WHERE (A, B) IN ((1, 2), (3, 4)) AND (A, B) <> (SELECT X, Y FROM U)"},
        // grouping and ordering
        {"select distinct a, sum(b) as total from t group by a having sum(b) > 0 "
         "order by 2 desc nulls last, a asc, 1 nulls first",
         "SELECT DISTINCT A, SUM(B) AS TOTAL FROM T GROUP BY A HAVING SUM(B) > 0 "
         "ORDER BY 2 DESC NULLS LAST, A ASC, 1 NULLS FIRST"},
        // analytic functions and windows
        {"select row_number() over (partition by a order by b desc) rn, "
         "sum(q) over (partition by a order by d rows unbounded preceding) s, "
         "sum(q) over () t, avg(q) over (order by d range between 1 preceding and current row) m, "
         "lag(q, 1) over (order by d rows between unbounded preceding and unbounded following) l "
         "from x",
         "SELECT ROW_NUMBER() OVER (PARTITION BY A ORDER BY B DESC) RN, "
         "SUM(Q) OVER (PARTITION BY A ORDER BY D ROWS UNBOUNDED PRECEDING) S, "
         "SUM(Q) OVER () T, AVG(Q) OVER (ORDER BY D RANGE BETWEEN 1 PRECEDING AND CURRENT ROW) M, "
         "LAG(Q, 1) OVER (ORDER BY D ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) L "
         "FROM X"},
        {"select listagg(nome, ', ') within group (order by nome) from t",
         "SELECT LISTAGG(NOME, ', ') WITHIN GROUP (ORDER BY NOME) FROM T"},
        // set operators: one precedence, to the left; a parenthesised right operand stays so
        {"select 1 from dual union all select 2 from dual minus select 3 from dual",
         "SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL MINUS SELECT 3 FROM DUAL"},
        {"select 1 from dual union (select 2 from dual intersect select 3 from dual)",
         "SELECT 1 FROM DUAL UNION (SELECT 2 FROM DUAL INTERSECT SELECT 3 FROM DUAL)"},
        {"(select 1 from dual) union select 2 from dual order by 1",
         "SELECT 1 FROM DUAL UNION SELECT 2 FROM DUAL ORDER BY 1"},
        {"(select a from t order by a) union select b from u",
         "(SELECT A FROM T ORDER BY A) UNION SELECT B FROM U"},
        // sub-queries in every position
        {"select (select max(x) from u where u.k = t.k) mx from t "
         "where exists (select 1 from v where v.k = t.k) and not exists (select 1 from w) "
         "and t.k in (select k from z) and t.q > (select avg(q) from t) "
         "and nvl((select 1 from dual), 0) = 1 group by k having count(*) > (select 1 from dual)",
         "SELECT (SELECT MAX(X) FROM U WHERE U.K = T.K) MX FROM T "
         "WHERE EXISTS (SELECT 1 FROM V WHERE V.K = T.K) AND NOT EXISTS (SELECT 1 FROM W) "
         "AND T.K IN (SELECT K FROM Z) AND T.Q > (SELECT AVG(Q) FROM T) "
         "AND NVL((SELECT 1 FROM DUAL), 0) = 1 GROUP BY K HAVING COUNT(*) > (SELECT 1 FROM DUAL)"},
        {"select case when exists (select 1 from dual) then 1 end from dual",
         "SELECT CASE WHEN EXISTS (SELECT 1 FROM DUAL) THEN 1 END FROM DUAL"},
        // WITH, FETCH FIRST, comments
        {"with s (a) as (select 1 from dual), t as (select a from s) select /*+ hint */ a "
         "from t -- the end\n fetch first 10 rows only",
         "WITH S (A) AS (SELECT 1 FROM DUAL), T AS (SELECT A FROM S) SELECT A FROM T "
         "FETCH FIRST 10 ROWS ONLY"},
        {"select a from t order by a offset :o rows fetch next 5 row only",
         "SELECT A FROM T ORDER BY A OFFSET :o ROWS FETCH FIRST 5 ROWS ONLY"},
        {"select trim(a), trim('x' from a), trim(leading from a), trim(both 'x' from a) from t",
         "SELECT TRIM(A), TRIM('x' FROM A), TRIM(LEADING FROM A), TRIM(BOTH 'x' FROM A) FROM T"},
        {"select rownum, rowid, sysdate, user from dual where rownum <= 5",
         "SELECT ROWNUM, ROWID, SYSDATE, USER FROM DUAL WHERE ROWNUM <= 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canonical(c.input), c.expected) << c.input;
}

// The kind groups statements by how they are handled, not by first word: DROP USER is an Account
// statement while DROP TABLE is a Drop. Trailing semicolons are left out, even two of them, but a
// block needs the one after END and gets it when the input lacks it. An Ignored statement comes
// back in its own letters and case, while the others are printed from their trees.
TEST(Statements, ParseEveryKindTheEngineRuns) {
    const struct {
        const char* input;
        Statement::Kind kind;
        const char* expected;
    } cases[] = {
        {"insert into korva_mat.grupo (codigo_grupo, nome) values (:1, 'x');",
         Statement::Kind::Insert,
         "INSERT INTO KORVA_MAT.GRUPO (CODIGO_GRUPO, NOME) VALUES (:1, 'x')"},
        {"insert into t select * from u where 1 = 0", Statement::Kind::Insert,
         "INSERT INTO T SELECT * FROM U WHERE 1 = 0"},
        {"insert into t (a) (select 1 from dual)", Statement::Kind::Insert,
         "INSERT INTO T (A) SELECT 1 FROM DUAL"},
        {"update t x set x.a = x.a + 1, b = null where c = :c", Statement::Kind::Update,
         "UPDATE T X SET X.A = X.A + 1, B = NULL WHERE C = :c"},
        {"delete korva.t where a = 1", Statement::Kind::Delete, "DELETE KORVA.T WHERE A = 1"},
        {"delete from t", Statement::Kind::Delete, "DELETE FROM T"},
        {"begin korva.pkg_korva.set_empresa(1); korva.pkg.x; null; "
         "delete t; commit; end;",
         Statement::Kind::Block,
         "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); KORVA.PKG.X; NULL; DELETE T; COMMIT; END;"},
        {"BEGIN p(); END", Statement::Kind::Block, "BEGIN P(); END;"},
        {"create global temporary table s.t (a number(10,2) default 0 not null, "
         "b varchar2(20 char), constraint pk_t primary key (a)) on commit preserve rows",
         Statement::Kind::CreateTable,
         "CREATE GLOBAL TEMPORARY TABLE S.T (A NUMBER(10,2) DEFAULT 0 NOT NULL, "
         "B VARCHAR2(20 CHAR), CONSTRAINT PK_T PRIMARY KEY (A)) ON COMMIT PRESERVE ROWS"},
        {"create table t (a date default sysdate, b number references u (k) on delete cascade, "
         "c char(1) check (c in ('E', 'S')), unique (a, b), "
         "foreign key (b) references u on delete set null) tablespace users",
         Statement::Kind::CreateTable,
         "CREATE TABLE T (A DATE DEFAULT SYSDATE, B NUMBER REFERENCES U (K) ON DELETE CASCADE, "
         "C CHAR(1) CHECK (C IN ('E', 'S')), UNIQUE (A, B), FOREIGN KEY (B) REFERENCES U ON DELETE "
         "SET NULL) "
         "TABLESPACE USERS"},
        {"create unique index s.ix on s.t (a, b desc) tablespace idx", Statement::Kind::CreateIndex,
         "CREATE UNIQUE INDEX S.IX ON S.T (A, B DESC) TABLESPACE IDX"},
        {"create or replace force view s.v (x) as select 1 from dual", Statement::Kind::CreateView,
         "CREATE OR REPLACE FORCE VIEW S.V (X) AS SELECT 1 FROM DUAL"},
        {"create sequence s.q start with -5 increment by 2 nocache nocycle",
         Statement::Kind::CreateSequence, "CREATE SEQUENCE S.Q START WITH -5 INCREMENT BY 2"},
        {"drop sequence s.q", Statement::Kind::Drop, "DROP SEQUENCE S.Q"},
        {"drop table s.t cascade constraints", Statement::Kind::Drop,
         "DROP TABLE S.T CASCADE CONSTRAINTS"},
        {"drop user u cascade", Statement::Kind::Account, "DROP USER U CASCADE"},
        {"truncate table s.t", Statement::Kind::Truncate, "TRUNCATE TABLE S.T"},
        {"create user u identified by Secr3t", Statement::Kind::Account,
         "CREATE USER U IDENTIFIED BY Secr3t"},
        {"create role r identified by \"with blank\"", Statement::Kind::Account,
         "CREATE ROLE R IDENTIFIED BY \"with blank\""},
        {"create role r not identified", Statement::Kind::Account, "CREATE ROLE R NOT IDENTIFIED"},
        {"alter role r identified by x", Statement::Kind::Account, "ALTER ROLE R IDENTIFIED BY x"},
        {"alter session set nls_date_format = 'DD/MM/YYYY'", Statement::Kind::AlterSession,
         "ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"},
        {"set role none", Statement::Kind::SetRole, "SET ROLE NONE"},
        {"set role r", Statement::Kind::SetRole, "SET ROLE R"},
        {"set role r identified by a;b 'c -- d ", Statement::Kind::SetRole,
         "SET ROLE R IDENTIFIED BY a;b 'c -- d"},
        {"set role r identified by \" padded \"", Statement::Kind::SetRole,
         "SET ROLE R IDENTIFIED BY \" padded \""},
        {"commit work", Statement::Kind::Transaction, "COMMIT WORK"},
        {"rollback;;", Statement::Kind::Transaction, "ROLLBACK"},
        {"grant select on s.t to r", Statement::Kind::Ignored, "grant select on s.t to r"},
        {"comment on table s.t is 'x'", Statement::Kind::Ignored, "comment on table s.t is 'x'"},
    };
    // Kind and text are separate EXPECTs, so a statement put in the wrong kind still shows what it
    // prints.
    for (const auto& c : cases) {
        auto s = parseStatement(QString::fromUtf8(c.input));
        EXPECT_EQ(s->kind, c.kind) << c.input;
        // Secrets::Show is needed by the rows with a password: the default would print asterisks,
        // and the expected "CREATE USER U IDENTIFIED BY Secr3t" could not match.
        EXPECT_EQ(toOracleText(*s, Secrets::Show).toStdString(), c.expected) << c.input;
    }
}

// After IDENTIFIED BY, a semicolon, an apostrophe or two hyphens belong to the password instead of
// ending the statement or opening a string or a comment. Blanks around an unquoted password are
// cut. A quoted one loses its outer quotes and its doubled quotes become single, so "quo""ted" is
// stored as quo"ted.
TEST(Statements, SetRoleTakesTheRestOfTheTextAsThePassword) {
    const struct {
        const char* input;
        // This is the password as the tree holds it, after trimming and unquoting, and so not
        // always a piece of the input.
        const char* secret;
    } cases[] = {
        {"SET ROLE r IDENTIFIED BY a;b", "a;b"},
        {"SET ROLE r IDENTIFIED BY   p@ss:w0rd  ", "p@ss:w0rd"},
        {"SET ROLE r IDENTIFIED BY \"quo\"\"ted\"", "quo\"ted"},
        {"SET ROLE r IDENTIFIED BY it's -- not a comment", "it's -- not a comment"},
        {"SET ROLE r IDENTIFIED BY ção!", "ção!"},
    };
    for (const auto& c : cases) {
        auto s = parseStatement(QString::fromUtf8(c.input));
        // The cast below relies on this kind, so a mismatch must stop here; being an ASSERT, it
        // ends the whole test and not just this row.
        ASSERT_EQ(s->kind, Statement::Kind::SetRole);
        // A missing secret becomes an empty string, which no row expects, so a password the parser
        // failed to store is reported as a mismatch.
        EXPECT_EQ(s->as<SetRoleStatement>().secret.value_or(QString()), QString::fromUtf8(c.secret))
            << c.input;
        // Round trip keeps the password; the default print masks it.
        const QString shown = toOracleText(*s, Secrets::Show);
        // The secrets are compared, not the texts, because the printer may quote a password that
        // was written bare. The second tree is a temporary, alive only until this comparison is
        // done, so its secret must not be kept by reference.
        EXPECT_EQ(parseStatement(shown)->as<SetRoleStatement>().secret,
                  s->as<SetRoleStatement>().secret);
        EXPECT_FALSE(toOracleText(*s).contains(QString::fromUtf8(c.secret)));
    }
}

// analysis_test.cpp has an ErrorCase with other fields. Both must stay in their unnamed
// namespaces, or one program would hold two different types of the same name.
struct ErrorCase {
    const char* input;
    // The Oracle number without prefix or leading zeros: 936 stands for ORA-00936.
    int code;
    const char* text; // contained in the message
    int line, column; // 0: at the end of the statement
};

// Checks each row's number, wording and place, and also that the wording agrees with the error
// catalogue, so parser and catalogue cannot drift apart unnoticed.
void expectErrors(const std::vector<ErrorCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto e = errorOf(QString::fromUtf8(c.input));
        // `errorOf` has already recorded the failure for an input that parsed; there is no error
        // to look into, so the next row is taken.
        if (!e)
            continue;
        EXPECT_EQ(e->code(), c.code) << e->what();
        EXPECT_TRUE(e->message().contains(QString::fromUtf8(c.text))) << e->what();
        // The parser says what the catalogue says the number means.
        const OracleErrorEntry* entry = findOracleError(e->code());
        // `entry` is read just below, so a number missing from the catalogue must stop here.
        // ASSERT returns from this function, which is why it has to return void, and the remaining
        // rows go unchecked.
        ASSERT_NE(entry, nullptr) << e->what();
        const QString meaning = QString::fromUtf8(entry->text);
        // A catalogue text with %s has a gap that the parser fills in, so the raw text would not
        // match. The others must open the error's text; a prefix is enough because the parser adds
        // details, as in "missing expression" followed by near "FROM".
        if (!meaning.contains(QLatin1String("%s"))) {
            EXPECT_TRUE(e->text().startsWith(meaning, Qt::CaseInsensitive)) << e->what();
        }
        // At the end of the statement there is no token to point at, so `atEnd` is checked instead
        // and the row's column is not used.
        if (c.line == 0) {
            EXPECT_TRUE(e->atEnd()) << e->what();
        } else {
            EXPECT_EQ(e->position().line, c.line) << e->what();
            EXPECT_EQ(e->position().column, c.column) << e->what();
        }
    }
}

TEST(Errors, TheCatalogueHoldsEachNumberOnceWithItsText) {
    std::map<int, QString> names;
    for (const OracleErrorEntry& e : oracleErrors()) {
        SCOPED_TRACE(e.name);
        // `emplace` refuses a number that is already in the map, which is how a duplicate is
        // found. The message then reads the name of the earlier holder; it is built only on
        // failure, when the key is sure to exist, so the lookup adds nothing to the map.
        EXPECT_TRUE(names.emplace(e.number, QString::fromLatin1(e.name)).second)
            << "ORA-" << e.number << " is also " << qPrintable(names[e.number]);
        // An empty text would pass the prefix check in `expectErrors` whatever the parser said, so
        // each entry must have one.
        EXPECT_GT(std::strlen(e.text), 0u);
        // Addresses are compared, so the loop and the lookup must use the same table; a copy with
        // equal contents would fail here.
        EXPECT_EQ(findOracleError(e.number), &e);
    }
    // An unknown number gives null and not some default entry, which the null check in
    // `expectErrors` depends on.
    EXPECT_EQ(findOracleError(99999), nullptr);
}

// The position is that of the construct, not of the statement. In "BEGIN x := 1; END;" the x is in
// column 7, but the error points at the := in column 9. START WITH is reported under the name
// CONNECT BY, as both belong to one feature.
TEST(Errors, UnsupportedConstructsAreRefusedByNameAtTheirPosition) {
    expectErrors({
        {"MERGE INTO x USING y ON (1=1)", 3001, "unimplemented feature: MERGE", 1, 1},
        {"SELECT 1 FROM DUAL CONNECT BY 1 = 1", 3001, "CONNECT BY", 1, 20},
        {"SELECT 1 FROM t\nSTART WITH a = 1", 3001, "CONNECT BY", 2, 1},
        {"SELECT * FROM t FOR UPDATE", 3001, "FOR UPDATE", 1, 17},
        {"SELECT d + INTERVAL '1' DAY FROM t", 3001, "INTERVAL", 1, 12},
        {"SELECT TIMESTAMP '2024-01-01 00:00:00' FROM dual", 3001, "TIMESTAMP literal", 1, 8},
        {"BEGIN\n  IF 1 = 1 THEN NULL; END IF;\nEND;", 3001, "PL/SQL IF", 2, 3},
        {"BEGIN x := 1; END;", 3001, "PL/SQL assignment", 1, 9},
        {"BEGIN SELECT a INTO b FROM t; END;", 3001, "SELECT INTO", 1, 7},
        {"BEGIN NULL; EXCEPTION WHEN OTHERS THEN NULL; END;", 3001, "PL/SQL EXCEPTION", 1, 13},
        {"DECLARE x NUMBER; BEGIN NULL; END;", 3001, "PL/SQL DECLARE", 1, 1},
        {"SELECT a INTO b FROM t", 3001, "SELECT INTO", 1, 10},
        {"SELECT * FROM t WHERE a > ANY (SELECT b FROM u)", 3001, "ANY comparison", 1, 27},
        {"SELECT f(p => 1) FROM dual", 3001, "named arguments", 1, 12},
        {"SELECT SUBSTRING(a FROM 2) FROM t", 3001, "SUBSTRING with FROM", 1, 20},
        {"SELECT * FROM t@remote", 3001, "database link", 1, 16},
        {"SELECT * FROM TABLE(f())", 3001, "TABLE in FROM", 1, 15},
        {"SELECT * FROM a NATURAL JOIN b", 3001, "NATURAL JOIN", 1, 17},
        {"UPDATE t SET (a, b) = (SELECT 1, 2 FROM dual)", 3001, "column list", 1, 14},
        {"INSERT ALL INTO t VALUES (1) SELECT 1 FROM dual", 3001, "multi-table INSERT", 1, 8},
        {"DELETE FROM t RETURNING a INTO :x", 3001, "RETURNING", 1, 15},
        {"CREATE TABLE t AS SELECT * FROM u", 3001, "CREATE TABLE AS", 1, 16},
        {"CREATE GLOBAL TEMPORARY TABLE t (a NUMBER) ON COMMIT DELETE ROWS ORGANIZATION HEAP", 3001,
         "CREATE TABLE ORGANIZATION", 1, 66},
        {"ALTER TABLE t ADD (b NUMBER)", 3001, "ALTER TABLE", 1, 7},
        {"ALTER SESSION SET a = 'x' b = 'y'", 3001, "several settings", 1, 27},
        {"SET TRANSACTION READ ONLY", 3001, "SET TRANSACTION", 1, 5},
        {"SET ROLE ALL", 3001, "SET ROLE ALL", 1, 10},
        {"SET ROLE a, b", 3001, "more than one role", 1, 11},
        {"SAVEPOINT s", 3001, "SAVEPOINT", 1, 1},
        {"ROLLBACK TO s", 3001, "ROLLBACK TO", 1, 10},
        {"SELECT 1 FROM dual EXCEPT SELECT 2 FROM dual", 3001, "EXCEPT", 1, 20},
    });
}

// The token named is the first that cannot continue the statement, which may come later than the
// slip. In "SELECT a b c FROM t" the b is taken as an alias, so c in column 12 is at fault; in
// "UPDATE t a = 1" the a is an alias of t, so the equal sign is. An unclosed quote is reported
// where it opens, and a semicolon is refused when more text follows it.
TEST(Errors, SyntaxErrorsNameTheOffendingTokenAndWhereItIs) {
    expectErrors({
        {"SELEC 1 FROM dual", 900, "invalid SQL statement near \"SELEC\"", 1, 1},
        {"", 900, "invalid SQL statement", 0, 0},
        {"  -- only a comment", 900, "invalid SQL statement", 0, 0},
        {"SELECT FROM t", 936, "missing expression near \"FROM\"", 1, 8},
        {"SELECT a b c FROM t", 923, "FROM keyword not found where expected near \"c\"", 1, 12},
        {"SELECT a FROM t WHERE", 936, "missing expression at the end", 0, 0},
        {"SELECT (a FROM t", 907, "missing right parenthesis near \"FROM\"", 1, 11},
        {"SELECT a FROM t\nWHERE a = 1\n  GROUP a", 905, "missing keyword near \"a\"", 3, 9},
        {"SELECT a FROM t ORDER a", 905, "missing keyword", 1, 23},
        {"CREATE TABLE T (A NUMBER REFERENCES U ON DELETE RESTRICT)", 905,
         "missing keyword near \"RESTRICT\"", 1, 49},
        {"SELECT a FROM t t2 t3", 933, "SQL command not properly ended near \"t3\"", 1, 20},
        {"SELECT a FROM t AS x", 933, "not properly ended near \"AS\"", 1, 17},
        {"SELECT 1 FROM dual; SELECT 2 FROM dual", 911, "invalid character near \";\"", 1, 19},
        {"SELECT 'abc FROM dual", 1756, "quoted string not properly terminated", 1, 8},
        {"SELECT \"abc FROM dual", 1740, "missing double quote", 1, 8},
        {"SELECT \"\" FROM dual", 1741, "zero-length identifier", 1, 8},
        {"SELECT a ? b FROM t", 911, "invalid character near \"?\"", 1, 10},
        {"SELECT a FROM t WHERE a IS 1", 908, "missing NULL keyword near \"1\"", 1, 28},
        {"SELECT a FROM t WHERE a BETWEEN 1 OR 2", 905, "missing keyword near \"OR\"", 1, 35},
        {"SELECT CASE END FROM t", 936, "missing expression near \"END\"", 1, 13},
        {"SELECT a FROM t WHERE a IN ()", 936, "missing expression near \")\"", 1, 29},
        {"SELECT a FROM t WHERE a IN 1", 906, "missing left parenthesis near \"1\"", 1, 28},
        {"SELECT a FROM (SELECT 1 FROM dual", 907, "missing right parenthesis", 0, 0},
        {"SELECT a FROM t JOIN u", 905, "missing keyword", 0, 0},
        {"INSERT t VALUES (1)", 925, "missing INTO keyword near \"t\"", 1, 8},
        {"INSERT INTO t (a) 1", 926, "missing VALUES keyword near \"1\"", 1, 19},
        {"UPDATE t a = 1", 971, "missing SET keyword near \"=\"", 1, 12},
        {"UPDATE t SET a 1", 927, "missing equal sign near \"1\"", 1, 16},
        {"DELETE FROM select", 903, "invalid table name near \"select\"", 1, 13},
        {"BEGIN END;", 6550, "PLS-00103", 1, 7},
        {"BEGIN NULL END;", 6550, "PLS-00103", 1, 12},
        {"BEGIN NULL;", 6550, "PLS-00103", 0, 0},
        {"CREATE TABLE t (a NUMBER(x))", 902, "invalid datatype near \"x\"", 1, 26},
        {"CREATE TABLE t (a)", 902, "invalid datatype near \")\"", 1, 18},
        {"CREATE INDEX i t (a)", 969, "missing ON keyword near \"t\"", 1, 16},
        {"CREATE OR REPLACE TABLE t (a NUMBER)", 922, "missing or invalid option", 1, 19},
        {"CREATE USER u", 988, "missing or invalid password", 0, 0},
        {"SELECT a.* + 1 FROM t", 923, "FROM keyword not found where expected near \"+\"", 1, 12},
    });
}

// Syntax errors quote the token they stop at, and in these statements that token can be the
// password itself or stand right beside it: junk after it, wrong quotes, a missing closing quote,
// or a character an unquoted password cannot hold.
TEST(Errors, NeverShowAPassword) {
    const char* const statements[] = {
        "CREATE USER u IDENTIFIED BY s3cret junk",
        "CREATE USER u IDENTIFIED BY 's3cret'",
        "CREATE ROLE r IDENTIFIED BY \"s3cret",
        "ALTER USER u IDENTIFIED BY s3cret!",
        "ALTER ROLE r IDENTIFIED BY s3cret ACCOUNT LOCK",
        "GRANT CONNECT TO u IDENTIFIED BY s3cret?",
    };
    for (const char* sql : statements) {
        const auto e = errorOf(QString::fromUtf8(sql));
        if (e) {
            // Case is ignored because the parser turns plain names to upper case, so S3CRET would
            // give the password away as well.
            EXPECT_FALSE(e->message().contains(QStringLiteral("s3cret"), Qt::CaseInsensitive))
                << e->what();
            EXPECT_FALSE(QString::fromUtf8(e->what()).contains(QStringLiteral("s3cret")));
        }
    }
    // A GRANT is printed back from its own text rather than from a tree, so the password has to be
    // masked inside that text too.
    auto s = parseStatement(QStringLiteral("GRANT CONNECT TO u IDENTIFIED BY s3cret"));
    EXPECT_FALSE(toOracleText(*s).contains(QStringLiteral("s3cret")));
    s = parseStatement(QStringLiteral("CREATE USER u IDENTIFIED BY s3cret"));
    // The mask is eight asterisks for a password of six characters, so it does not show the
    // length.
    EXPECT_EQ(toOracleText(*s), QStringLiteral("CREATE USER U IDENTIFIED BY ********"));
}

// Operators that group to the left build a tree as deep as the chain is long: 20000 times " || 1"
// would nest 20000 nodes, although the text has no parentheses. The limit must therefore hold for
// chains of operators, UNIONs and JOINs as well as for parentheses and NOT.
TEST(Errors, NestingIsBoundedWithoutCrashing) {
    // Deep nesting and very long operator chains end in an error, not in a stack overflow.
    const struct {
        // A QString and not a literal, because the inputs are built by repetition at run time.
        QString sql;
        bool parses;
    } cases[] = {
        {QStringLiteral("SELECT ") + QString(100, u'(') + u'1' + QString(100, u')') +
             QStringLiteral(" FROM dual"),
         true},
        {QStringLiteral("SELECT ") + QString(5000, u'(') + u'1' + QString(5000, u')') +
             QStringLiteral(" FROM dual"),
         false},
        {QStringLiteral("SELECT 1") + QStringLiteral(" + 1").repeated(300) +
             QStringLiteral(" FROM dual"),
         true},
        {QStringLiteral("SELECT 1") + QStringLiteral(" || 1").repeated(20000) +
             QStringLiteral(" FROM dual"),
         false},
        {QStringLiteral("SELECT ") + QStringLiteral("NOT ").repeated(5000) + u'1' +
             QStringLiteral(" FROM dual"),
         false},
        {QStringLiteral("SELECT 1 FROM dual") +
             QStringLiteral(" UNION ALL SELECT 1 FROM dual").repeated(5000),
         false},
        {QStringLiteral("SELECT 1 FROM a") + QStringLiteral(" JOIN a USING (x)").repeated(5000),
         false},
    };
    for (const auto& c : cases) {
        if (c.parses) {
            // The tree is dropped at once, so this also runs the destruction of a tree 300
            // operators deep.
            EXPECT_NO_THROW(parseStatement(c.sql));
            continue;
        }
        const auto e = errorOf(c.sql);
        if (e) {
            // The wording is checked because a long input might also be refused for some other
            // reason, which would not show that the depth limit works.
            EXPECT_TRUE(e->message().contains(QStringLiteral("nested too deeply"))) << e->what();
        }
    }
}

} // namespace
