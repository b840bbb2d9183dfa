// Golden tests of the PostgreSQL emitter: Oracle statement in, PostgreSQL text or refusal out.
#include "suitedb/postgres/pg_emitter.h"
#include "suitedb/postgres/pg_error.h"
#include "suitedb/sql/parser.h"

#include <gtest/gtest.h>

namespace korva::suitedb::postgres {
namespace {

// Turns single Oracle statements into PostgreSQL commands through the parser and the emitter, and
// compares the outcome with exact text or with an error code. The catalog built here is the
// emitter's only knowledge of a database: schemas, one temporary table, three functions and the
// column types of T. Conversions in the expected texts follow from it: T.B is text of length 40,
// so comparing it with a number brings in to_number, while T.C has no type given. Each call to
// emit builds a fresh catalog, so nothing carries over between cases. Changing an entry here
// changes expected texts and refusals across the tests.
PgCatalog catalog() {
    PgCatalog c;
    c.schemas = {QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT")};
    c.temporaryTables = {QStringLiteral("KORVA.CLAUSULA_IN")};
    c.addFunction(QStringLiteral("KORVA_MAT.SALDO_ANTERIOR"));
    c.addFunction(QStringLiteral("KORVA.PKG_KORVA.GET_EMPRESA"));
    c.addFunction(QStringLiteral("KORVA.PKG_KORVA.SET_EMPRESA"));
    c.columns[QStringLiteral("T")] = {{QStringLiteral("A"), sql::ValueType::Number},
                                      {QStringLiteral("B"), sql::ValueType::Text, 40},
                                      {QStringLiteral("C")},
                                      {QStringLiteral("D"), sql::ValueType::Date}};
    return c;
}

// A parse error or an emitter refusal passes straight through as an exception; expectRefusals
// depends on that. The parsed tree and the catalog are temporaries that live only until
// emitPostgres has returned.
PgStatement emit(const char* oracle) {
    return emitPostgres(*sql::parseStatement(QString::fromUtf8(oracle)), catalog());
}

// The PostgreSQL text is compared character for character, so spacing, quoting and the case of
// keywords count.
struct Golden {
    const char* oracle;
    const char* postgres;
};

// Fits only statements that yield exactly one command; those that also bring a CREATE SCHEMA, and
// blocks, are checked by hand in their own tests.
void expectGolden(std::initializer_list<Golden> cases) {
    for (const Golden& c : cases) {
        const PgStatement s = emit(c.oracle);
        // Guards the index below. A fatal assertion returns from this helper, so a wrong number of
        // commands skips the remaining cases of the list, whereas a wrong text is reported and the
        // loop goes on.
        ASSERT_EQ(s.commands.size(), 1u) << c.oracle;
        EXPECT_EQ(s.commands[0].text.toStdString(), c.postgres) << c.oracle;
    }
}

// Names are folded to upper case and quoted. A computed column without an alias is named after its
// expression ("1", "COUNT(*)"), a plain column gets no AS, and a derived table without an alias
// becomes SUBQUERY_1, since the emitted FROM always names it. DUAL vanishes together with its
// FROM.
TEST(Emitter, Expressions) {
    // Functions are found through the catalog: get_empresa is written without parentheses and
    // still becomes a call with (), and the unqualified saldo_anterior is resolved to KORVA_MAT.
    // The temporary table keeps its schema inside one quoted name, "KORVA.CLAUSULA_IN", under
    // pg_temp. Division casts both sides to numeric, because PostgreSQL divides two integers as
    // integers: 1 / 2 would give 0 there.
    expectGolden(
        {Golden{"select 1 from dual", "SELECT 1 AS \"1\""},
         Golden{"select nvl(a, 0) x from t", "SELECT COALESCE(\"A\", 0) AS \"X\" FROM \"T\""},
         Golden{"select nvl2(a, 1, 2) x from t",
                "SELECT CASE WHEN \"A\" IS NOT NULL THEN 1 ELSE 2 END AS \"X\" FROM \"T\""},
         // DECODE: NULL matches NULL; literals compare plainly, other search values null-safely,
         // a text search (B) as the NUMBER it is compared with.
         Golden{
             "select decode(a, null, 'n', 1, 'um', b, 'b', 'x') d from t",
             "SELECT CASE WHEN \"A\" IS NULL THEN 'n' WHEN \"A\" = 1 THEN 'um' WHEN \"A\" IS NOT "
             "DISTINCT FROM korva_sql.to_number(\"B\"::text) THEN 'b' ELSE 'x' END AS \"D\" FROM "
             "\"T\""},
         Golden{"select a from t where b = ''", "SELECT \"A\" FROM \"T\" WHERE \"B\" = NULL"},
         Golden{"select a || b || :c x from t",
                "SELECT NULLIF(CONCAT(korva_sql.to_char(\"A\"), \"B\", korva_sql.to_char($1)), '') "
                "AS \"X\" FROM \"T\""},
         Golden{"select a / 2 x from t", "SELECT korva_sql.div(CAST(\"A\" AS numeric), CAST(2 AS "
                                         "numeric)) AS \"X\" FROM \"T\""},
         Golden{"select sysdate - 1 x from dual", "SELECT LOCALTIMESTAMP(0) - 1 AS \"X\""},
         // One parameter per distinct bind name, whatever its case.
         Golden{"select a from t where b = :x and c = :X and d = :y",
                "SELECT \"A\" FROM \"T\" WHERE \"B\" = $1 AND \"C\" = $1 AND \"D\" = $2"},
         Golden{"select rowid, t.rowid from t", "SELECT ctid, \"T\".ctid FROM \"T\""},
         Golden{"select a from t order by a desc nulls last, b",
                "SELECT \"A\" FROM \"T\" ORDER BY \"A\" DESC NULLS LAST, \"B\""},
         Golden{"select a from t minus select a from u",
                "SELECT \"A\" FROM \"T\" EXCEPT SELECT \"A\" FROM \"U\""},
         Golden{"select x.a from (select a from t) x, (select b from u)",
                "SELECT \"X\".\"A\" FROM (SELECT \"A\" FROM \"T\") AS \"X\", (SELECT \"B\" FROM "
                "\"U\") AS \"SUBQUERY_1\""},
         Golden{
             "select numero from korva.clausula_in c where c.chave = 1",
             "SELECT \"NUMERO\" FROM pg_temp.\"KORVA.CLAUSULA_IN\" AS \"C\" WHERE \"C\".\"CHAVE\" "
             "= 1"},
         Golden{"select korva.pkg_korva.get_empresa e from dual",
                "SELECT \"KORVA\".\"PKG_KORVA.GET_EMPRESA\"() AS \"E\""},
         Golden{"select saldo_anterior(1, 2, :d) s from dual",
                "SELECT \"KORVA_MAT\".\"SALDO_ANTERIOR\"(1, 2, $1) AS \"S\""},
         Golden{"select substr(a, -2) s, round(b, 2) r from t",
                "SELECT korva_sql.substr(korva_sql.to_char(\"A\"), -2) AS \"S\", "
                "korva_sql.round(korva_sql.to_number(\"B\"), 2) AS \"R\" FROM \"T\""},
         Golden{"select count(*) from t", "SELECT count(*) AS \"COUNT(*)\" FROM \"T\""}});
}

// A condition on the optional table has to sit in ON. Left in WHERE, "B"."Z" = 'S' would be
// unknown for the NULL-filled rows and drop exactly the rows the outer join is meant to keep.
TEST(Emitter, Joins) {
    // The order of FROM is rebuilt. With c, o, m, the inner item M moves ahead of O, and its own
    // condition stays in WHERE. In the chain, the condition for C is written first, yet B is
    // joined before C because C's ON refers to B.
    expectGolden(
        {// (+) becomes LEFT JOIN after the inner items, its conditions (literals too) in ON.
         Golden{"select a.x, b.y from a, b where a.k = b.k(+) and b.z(+) = 'S' and a.w = 1",
                "SELECT \"A\".\"X\", \"B\".\"Y\" FROM \"A\" LEFT JOIN \"B\" ON \"A\".\"K\" = "
                "\"B\".\"K\" AND \"B\".\"Z\" = 'S' WHERE \"A\".\"W\" = 1"},
         Golden{"select 1 from c, o, m where c.o = o.o(+) and c.m = m.m",
                "SELECT 1 AS \"1\" FROM \"C\" CROSS JOIN \"M\" LEFT JOIN \"O\" ON \"C\".\"O\" = "
                "\"O\".\"O\" WHERE \"C\".\"M\" = \"M\".\"M\""},
         // A chain: c's outer table b is itself outer-joined to a.
         Golden{"select 1 from a, b, c where b.k = c.k(+) and a.k = b.k(+)",
                "SELECT 1 AS \"1\" FROM \"A\" LEFT JOIN \"B\" ON \"A\".\"K\" = \"B\".\"K\" LEFT "
                "JOIN \"C\" ON \"B\".\"K\" = \"C\".\"K\""}});
}

// The column types are registered under T alone, so KORVA_MAT.T counts as untyped here: x.b = 1
// stays as it is, while the same comparison on T elsewhere gains a to_number.
TEST(Emitter, Statements) {
    // PostgreSQL takes neither a table alias before a SET column nor a schema before the name of a
    // new index, so x.a is written as "A" and korva_mat.ix as "IX"; the index lands in its table's
    // schema.
    expectGolden(
        {Golden{"update korva_mat.t x set x.a = :a where x.b = 1",
                "UPDATE \"KORVA_MAT\".\"T\" AS \"X\" SET \"A\" = $1 WHERE \"X\".\"B\" = 1"},
         Golden{"delete korva_mat.t where a = 1",
                "DELETE FROM \"KORVA_MAT\".\"T\" WHERE \"A\" = 1"},
         Golden{"insert into korva.clausula_in (chave, numero) values (1, :n)",
                "INSERT INTO pg_temp.\"KORVA.CLAUSULA_IN\" (\"CHAVE\", \"NUMERO\") VALUES (1, $1)"},
         Golden{"create index korva_mat.ix on korva_mat.t (a, b desc)",
                "CREATE INDEX \"IX\" ON \"KORVA_MAT\".\"T\" (\"A\", \"B\" DESC)"}});
}

// Conversion follows the column on the other side. B compared with A or with 1 is wrapped in
// to_number, but B = 'x' and B = :b stay plain, as both sides are already texts or the bind is
// left to take the column's type.
TEST(Emitter, RowLimitsSequencesAndTypes) {
    // Inserted values are matched to columns by position, after any column list. In "insert into t
    // (b, a) select a, 1" the selected A goes into B and so gets fit_text with B's length 40,
    // while 1 goes into the NUMBER column A untouched. AVG is written as SUM divided by COUNT
    // through korva_sql.div.
    expectGolden(
        {// A ROWNUM bound is the block's row limit; in a select list ROWNUM numbers the rows.
         Golden{"select a from (select a from t order by a) where rownum <= :n",
                "SELECT \"A\" FROM (SELECT \"A\" FROM \"T\" ORDER BY \"A\") AS \"SUBQUERY_1\" "
                "FETCH FIRST $1 ROWS ONLY"},
         Golden{"select rownum r, a from t",
                "SELECT ROW_NUMBER() OVER () AS \"R\", \"A\" FROM \"T\""},
         Golden{"select a from t order by a offset 1 rows fetch next 2 rows only",
                "SELECT \"A\" FROM \"T\" ORDER BY \"A\" OFFSET 1 ROWS FETCH FIRST 2 ROWS ONLY"},
         Golden{"select korva_mat.sq.nextval n, korva_mat.sq.currval c from dual",
                "SELECT korva_sql.nextval('\"KORVA_MAT\".\"SQ\"') AS \"N\", "
                "korva_sql.currval('\"KORVA_MAT\".\"SQ\"') AS \"C\""},
         Golden{"drop sequence korva_mat.sq",
                "CALL korva_sql.drop_sequence('\"KORVA_MAT\".\"SQ\"')"},
         // A text compared with a NUMBER is converted as Oracle converts it.
         Golden{"select a from t where b = a and a between b and 2 and b = 'x'",
                "SELECT \"A\" FROM \"T\" WHERE korva_sql.to_number(\"B\"::text) = \"A\" AND "
                "\"A\" BETWEEN korva_sql.to_number(\"B\"::text) AND 2 AND \"B\" = 'x'"},
         Golden{
             "select x.a from t x where x.b > 0",
             "SELECT \"X\".\"A\" FROM \"T\" AS \"X\" WHERE korva_sql.to_number(\"X\".\"B\"::text) "
             "> 0"},
         // Writes are fitted to the column: texts and binds into NUMBER and DATE converted under
         // the session's settings, texts into VARCHAR2(n) checked for length.
         Golden{"insert into t values (:a, :b, null, '31/01/2024')",
                "INSERT INTO \"T\" VALUES (korva_sql.number_value($1), korva_sql.fit_text($2, 40, "
                "'\"T\".\"B\"'), NULL, korva_sql.date_value('31/01/2024'))"},
         Golden{"insert into t (b, a) select a, 1 from t",
                "INSERT INTO \"T\" (\"B\", \"A\") SELECT korva_sql.fit_text(\"A\", 40, "
                "'\"T\".\"B\"'), 1 AS \"1\" FROM \"T\""},
         Golden{"update t x set a = '12,5', d = sysdate where x.b = :b",
                "UPDATE \"T\" AS \"X\" SET \"A\" = korva_sql.number_value('12,5'), \"D\" = "
                "LOCALTIMESTAMP(0) WHERE \"X\".\"B\" = $1"},
         Golden{"select a from t where a like '1%'",
                "SELECT \"A\" FROM \"T\" WHERE korva_sql.to_char(\"A\") LIKE '1%'"},
         Golden{
             "select a from t where d between '01/02/2024' and :d2",
             "SELECT \"A\" FROM \"T\" WHERE \"D\" BETWEEN korva_sql.date_value('01/02/2024'::text) "
             "AND $1"},
         Golden{
             "select a from t where b in (1, :x) and a not in ('1', b)",
             "SELECT \"A\" FROM \"T\" WHERE korva_sql.to_number(\"B\"::text) IN (1, $1) AND \"A\" "
             "NOT IN (korva_sql.to_number('1'::text), korva_sql.to_number(\"B\"::text))"},
         Golden{"select sum(b) s, avg(a) v from t",
                "SELECT sum(korva_sql.to_number(\"B\"::text)) AS \"S\", korva_sql.div(sum(\"A\"), "
                "count(\"A\")) AS \"V\" FROM "
                "\"T\""},
         Golden{"delete t where b = 1",
                "DELETE FROM \"T\" WHERE korva_sql.to_number(\"B\"::text) = 1"},
         // A block's ORDER BY sees the block's tables, as its WHERE does.
         Golden{"select a from t order by case when b = 1 then 0 end",
                "SELECT \"A\" FROM \"T\" ORDER BY CASE WHEN korva_sql.to_number(\"B\"::text) "
                "= 1 THEN 0 END"},
         // An untyped NULL in date arithmetic is a NULL number.
         Golden{"select null + d x from t",
                "SELECT CAST(NULL AS numeric) + \"D\" AS \"X\" FROM \"T\""}});
    // Kept out of expectGolden because a second command comes with it: the CREATE SEQUENCE is the
    // last of two. NOCACHE leaves no trace in the text, and INCREMENT BY is written before START
    // WITH whatever the order in the source.
    const PgStatement s =
        emit("create sequence korva_mat.sq start with 100 increment by 10 nocache");
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[1].text.toStdString(),
              "CREATE SEQUENCE \"KORVA_MAT\".\"SQ\" INCREMENT BY 10 START WITH 100");
}

// The code is a plain Oracle error number, so OraError constants and bare numbers such as 937 can
// stand side by side in one list.
struct Refusal {
    const char* oracle;
    int code;
};

// The parser refuses some statements before the emitter sees them; either refusal counts.
template <std::size_t N> void expectRefusals(const Refusal (&cases)[N]) {
    // Each case is tried even after an earlier one failed, since the checks here are non-fatal. An
    // exception of a type other than the two caught below leaves the loop and ends the test.
    for (const Refusal& c : cases) {
        try {
            emit(c.oracle);
            // Reached only when emit returned normally, which means that the statement was
            // translated instead of refused.
            ADD_FAILURE() << "emitted " << c.oracle;
        } catch (const PgError& e) {
            EXPECT_EQ(e.code(), c.code) << c.oracle << ": " << e.message().toStdString();
        } catch (const sql::ParseError& e) {
            EXPECT_EQ(e.code(), c.code) << c.oracle << ": " << e.message().toStdString();
        }
    }
}

// Covers statements with no faithful translation as well as those Oracle itself rejects. The exact
// code matters: a refusal with a different number fails the case.
TEST(Emitter, Refusals) {
    // The joins fail because (+) stands under OR, marks two tables in one condition, makes A and B
    // optional to each other, or is on an unqualified column of tables the catalog doesn't
    // describe. "rownum > 1" is no upper bound. ROWNUM beside ORDER BY is refused because Oracle
    // numbers rows before sorting, whereas FETCH FIRST cuts after it; the accepted form sorts in a
    // subquery. nao_existe is not among the catalog's functions.
    const Refusal cases[] = {
        Refusal{"select 1 from a, b where a.k = b.k(+) or a.j = 1", OraError::Unimplemented},
        Refusal{"select 1 from a, b, c where a.k = b.k(+) + c.k(+)", OraError::OneOuterJoinedTable},
        Refusal{"select 1 from a, b where a.k = b.k(+) and b.j = a.j(+)", OraError::Unimplemented},
        Refusal{"select 1 from a, b where k = j(+)", OraError::Unimplemented},
        Refusal{"select a from t where rownum > 1", OraError::Unimplemented},
        Refusal{"select a from t where rownum <= 2 order by a", OraError::Unimplemented},
        Refusal{"select a, count(*) from t", 937},
        Refusal{"select b, count(*) from t group by a", 979},
        Refusal{"create global temporary table korva.x (a number)", OraError::Unimplemented},
        Refusal{"select korva.nao_existe(1) from dual", OraError::InvalidIdentifier}};
    expectRefusals(cases);
}

// DATE becomes timestamp(0) because Oracle's DATE carries a time of day down to the second, which
// PostgreSQL's date would lose. NUMBER(6) gets an explicit scale of 0, and NUMBER without a
// precision stays an unbounded numeric.
TEST(Emitter, TypesOfColumns) {
    const PgStatement s = emit("create table korva_mat.t (a number(6) not null, b number(15,4), "
                               "c number, d varchar2(40 char), e char(1), f date, g blob, "
                               "constraint pk_t primary key (a))");
    ASSERT_EQ(s.commands.size(), 2u);
    // The schema has to come first, as CREATE TABLE fails in a schema that doesn't exist; IF NOT
    // EXISTS lets the command run again for later tables.
    EXPECT_EQ(s.commands[0].text.toStdString(), "CREATE SCHEMA IF NOT EXISTS \"KORVA_MAT\"");
    EXPECT_EQ(s.commands[1].text.toStdString(),
              "CREATE TABLE \"KORVA_MAT\".\"T\" (\"A\" numeric(6,0) NOT NULL, \"B\" "
              "numeric(15,4), \"C\" numeric, \"D\" varchar(40), \"E\" char(1), \"F\" "
              "timestamp(0), \"G\" bytea, CONSTRAINT \"PK_T\" PRIMARY KEY (\"A\"))");
    // Creating a table marks the statement as one that changes the catalog.
    EXPECT_TRUE(s.changesCatalog);
}

// The name is SYS_C_, the table, then PK or UK. Unique keys are counted across column and table
// constraints together: the one on B is SYS_C_U_UK and the one on C is SYS_C_U_UK2. The number
// keeps them apart, because the indexes behind them share one namespace in the schema.
TEST(Emitter, KeysWithoutANameAreNamedAfterTheTable) {
    const PgStatement s = emit("create table korva_mat.u (a number primary key, b varchar2(1) "
                               "unique, c number, unique (c))");
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(
        s.commands[1].text.toStdString(),
        "CREATE TABLE \"KORVA_MAT\".\"U\" (\"A\" numeric CONSTRAINT \"SYS_C_U_PK\" PRIMARY KEY, "
        "\"B\" varchar(1) CONSTRAINT \"SYS_C_U_UK\" UNIQUE, \"C\" numeric, CONSTRAINT "
        "\"SYS_C_U_UK2\" UNIQUE (\"C\"))");
}

// Three statements stand between BEGIN and END, but "null;" produces no command, hence two.
TEST(Emitter, BlockIsOneCommandPerStatement) {
    const PgStatement s =
        emit("begin korva.pkg_korva.set_empresa(:e); delete korva.clausula_in; null; end;");
    EXPECT_TRUE(s.block);
    ASSERT_EQ(s.commands.size(), 2u);
    // A procedure call in a block is emitted as a SELECT of the function of that name.
    EXPECT_EQ(s.commands[0].text.toStdString(), "SELECT \"KORVA\".\"PKG_KORVA.SET_EMPRESA\"($1)");
    // Binds are listed per command, by upper-case name without the colon; the position in the list
    // gives the parameter number, so :e is "E" and $1. The DELETE uses none and has an empty list
    // of its own.
    EXPECT_EQ(s.commands[0].binds, QStringList{QStringLiteral("E")});
    EXPECT_TRUE(s.commands[1].binds.isEmpty());
}

// Oracle's functions: each argument converted to the type the function takes (Oracle's implicit
// TO_CHAR / TO_NUMBER / TO_DATE) unless the expression already has it.
TEST(Emitter, FunctionsTakeTheirArgumentsAsOraclesTypes) {
    // The number of arguments can choose the target: INSTR with two goes to pg_catalog.strpos,
    // with a start and an occurrence to korva_sql.instr. A bare TRIM is passed as 'B' with a NULL
    // character. In GREATEST('10', 9) the first argument is a text, so 9 becomes to_char(9). The
    // windowed LISTAGG needs its full frame because a window with ORDER BY otherwise ends at the
    // current row's peers and would give running lists.
    expectGolden({
        Golden{"select lpad(a, 5, '0') x from t",
               "SELECT korva_sql.lpad(korva_sql.to_char(\"A\"), 5, '0') AS \"X\" FROM \"T\""},
        Golden{"select instr(a, 'x') i, instr(a, 'x', -1, 2) j from t",
               "SELECT pg_catalog.strpos(korva_sql.to_char(\"A\"), 'x') AS \"I\", "
               "korva_sql.instr(korva_sql.to_char(\"A\"), 'x', -1, 2) AS \"J\" FROM \"T\""},
        Golden{"select trim(leading '0' from a) x, trim(a) y from t",
               "SELECT korva_sql.trim('L', '0', korva_sql.to_char(\"A\")) AS \"X\", "
               "korva_sql.trim('B', NULL, korva_sql.to_char(\"A\")) AS \"Y\" FROM \"T\""},
        Golden{"select concat(a, 1.5) x from t",
               "SELECT NULLIF(CONCAT(korva_sql.to_char(\"A\"), korva_sql.to_char(1.5)), '') AS "
               "\"X\" FROM \"T\""},
        Golden{"select mod(a, 0) m, abs(:n) b from t",
               "SELECT korva_sql.mod(\"A\", 0) AS \"M\", pg_catalog.abs(korva_sql.to_number($1)) "
               "AS \"B\" FROM \"T\""},
        Golden{"select add_months(:d, 1) x, next_day(sysdate, 'SEXTA-FEIRA') y from dual",
               "SELECT korva_sql.add_months(korva_sql.to_date($1), 1) AS \"X\", "
               "korva_sql.next_day(LOCALTIMESTAMP(0), 'SEXTA-FEIRA') AS \"Y\""},
        Golden{"select to_char(a, 'FM990D00') x, to_number(:t, '9G999') y from t",
               "SELECT korva_sql.to_char(\"A\", 'FM990D00') AS \"X\", korva_sql.to_number($1, "
               "'9G999') AS \"Y\" FROM \"T\""},
        // ROUND and TRUNC: a date's unit is a text, a number's places a number.
        Golden{"select round(sysdate, 'MM') x, trunc(a) y, round(1.5, :p) z from t",
               "SELECT korva_sql.round(LOCALTIMESTAMP(0), 'MM') AS \"X\", korva_sql.trunc(\"A\") "
               "AS \"Y\", korva_sql.round(1.5, korva_sql.to_number($1)) AS \"Z\" FROM \"T\""},
        // GREATEST/LEAST compare as the first argument's type.
        Golden{"select greatest('10', 9) x, least(sysdate, :d) y, greatest(a, 1) z from t",
               "SELECT korva_sql.greatest('10', korva_sql.to_char(9)) AS \"X\", "
               "korva_sql.least(LOCALTIMESTAMP(0), korva_sql.to_date($1)) AS \"Y\", "
               "korva_sql.greatest(\"A\", 1) AS \"Z\" FROM \"T\""},
        Golden{"select nvl(sysdate, :d) x from dual",
               "SELECT COALESCE(LOCALTIMESTAMP(0), korva_sql.to_date($1)) AS \"X\""},
        // LISTAGG: string_agg of the values as TO_CHAR writes them; as an analytic function the
        // order moves into the window, over the whole partition.
        Golden{"select listagg(a, ', ') within group (order by b desc) x from t",
               "SELECT korva_sql.listagg_result(string_agg(korva_sql.to_char(\"A\"), ', ' ORDER "
               "BY \"B\" DESC)) AS \"X\" FROM \"T\""},
        Golden{"select listagg(a, ',') within group (order by b) over (partition by c) x from t",
               "SELECT korva_sql.listagg_result(string_agg(korva_sql.to_char(\"A\"), ',') OVER "
               "(PARTITION BY \"C\" ORDER BY \"B\" ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED "
               "FOLLOWING)) AS \"X\" FROM \"T\""},
        Golden{"select lag(a, 1, 0) over (order by b) x, rank() over (order by b desc) r from t",
               "SELECT lag(\"A\", 1, 0) OVER (ORDER BY \"B\") AS \"X\", rank() OVER (ORDER BY "
               "\"B\" DESC) AS \"R\" FROM \"T\""},
    });
}

// Argument counts are checked before PostgreSQL is involved, so the caller gets Oracle's error
// number. An empty GREATEST has a different code from LPAD with too few arguments or TO_CHAR with
// too many.
TEST(Emitter, FunctionRefusals) {
    const Refusal cases[] = {
        Refusal{"select lpad(a) from t", OraError::InvalidArgumentCount},
        Refusal{"select to_char(a, 'x', 'y', 'z') from t", OraError::InvalidArgumentCount},
        Refusal{"select greatest() from t", OraError::NotEnoughArguments},
        // Oracle allows only PARTITION BY in LISTAGG's OVER.
        Refusal{"select listagg(a) within group (order by b) over (order by c) from t",
                OraError::Unimplemented},
        Refusal{"select percentile_cont(0.5) within group (order by a) from t",
                OraError::Unimplemented}};
    expectRefusals(cases);
}

} // namespace
} // namespace korva::suitedb::postgres
