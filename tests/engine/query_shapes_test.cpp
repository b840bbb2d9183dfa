// Whole statements as the module writes them: (+) outer joins, analytic functions, set
// operators, sub-selects, and the statements the lookup dialogs build around a caller's SELECT.
#include "tests/engine/engine_fixture.h"

namespace korva::suitedb::test {
namespace {

using rtl::Variant;

// Seeds three small tables on top of the base fixture and runs whole Oracle-style statements
// against them, comparing result columns, single values or error texts. The four movements cover
// the join outcomes: 1 matches a cost object and a type, 2 has a type alone, 3 has neither, and 4
// is the one 'E' row and points at the inactive object 11. Expected lists throughout the tests are
// worked out from these rows, so changing a seed row means recomputing them. Most tests read
// results through column(), which turns a result column into a list of texts in row order.
class QueryShapes : public EngineTest {
protected:
    // The base set-up runs first because the script below already works through session_.
    void SetUp() override {
        EngineTest::SetUp();
        // The NULLs are deliberate: movements 2 and 3 have no cost object and give the outer joins
        // and the null ordering something to show. Quantities differ from row to row, so sorting
        // by QUANTIDADE has no ties.
        session_->executeScript(QStringLiteral(R"(
            CREATE TABLE KORVA_MAT.MOV (ID NUMBER, OPERACAO CHAR(1), QUANTIDADE NUMBER(15,4),
                                        CODIGO_OBJETO_CUSTO NUMBER, CODIGO_TIPO_MOVIMENTACAO NUMBER);
            CREATE TABLE KORVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO NUMBER, DESCRICAO VARCHAR2(60), ATIVO NUMBER);
            CREATE TABLE KORVA_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO NUMBER, DESCRICAO VARCHAR2(60));
            INSERT INTO KORVA_MAT.MOV VALUES (1, 'S', 5, 10, 20);
            INSERT INTO KORVA_MAT.MOV VALUES (2, 'S', 3, NULL, 20);
            INSERT INTO KORVA_MAT.MOV VALUES (3, 'S', 2, NULL, NULL);
            INSERT INTO KORVA_MAT.MOV VALUES (4, 'E', 10, 11, NULL);
            INSERT INTO KORVA_GER.OBJETO_CUSTO VALUES (10, 'Obra', 1);
            INSERT INTO KORVA_GER.OBJETO_CUSTO VALUES (11, 'Inativo', 0);
            INSERT INTO KORVA_MAT.TIPO_MOVIMENTACAO VALUES (20, 'Consumo');
        )"));
    }

    // Values of one column of a result, as texts ("" for NULL).
    QStringList column(const QString& sql, int index = 1) {
        // The index counts from 0, so the default reads the second column, which suits queries
        // that select ID first; it must be below the number of selected columns. A null QString
        // compares equal to an empty one, so expectations written as QString() stand for NULL.
        QStringList out;
        for (const auto& row : session_->execute(sql).rows)
            out.push_back(row[static_cast<std::size_t>(index)].isNull()
                              ? QString()
                              : row[static_cast<std::size_t>(index)].toString());
        return out;
    }
};

// DECODE treats NULL as equal to NULL, unlike the = operator, and the query relies on this to fall
// back from the cost object to the movement type. Movement 1 gives 'Obra', movement 2 has no
// object and gives 'Consumo', and movement 3 finds neither and gives NULL.
TEST_F(QueryShapes, OuterJoinKeepsUnmatchedRows) {
    // The text has no ORDER BY of its own, so it can be extended, put inside a sub-select or made
    // a branch of a UNION ALL without change. Two optional tables hang from the same MOV row, with
    // (+) written both with and without a blank before it.
    const QString branch = QStringLiteral(
        "SELECT C.ID, DECODE(O.DESCRICAO, NULL, T.DESCRICAO, O.DESCRICAO) ORIGEM\n"
        "  FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O, KORVA_MAT.TIPO_MOVIMENTACAO T\n"
        " WHERE C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO(+)\n"
        "   AND C.CODIGO_TIPO_MOVIMENTACAO = T.CODIGO_TIPO_MOVIMENTACAO (+)\n"
        "   AND C.OPERACAO = 'S'");
    // In ID order for movements 1, 2 and 3; movement 4 is left out by OPERACAO = 'S', which tests
    // the mandatory table.
    const QStringList expected{QStringLiteral("Obra"), QStringLiteral("Consumo"), QString()};
    EXPECT_EQ(column(branch + QStringLiteral(" ORDER BY C.ID")), expected);
    // The same inside a sub-select and as a branch of UNION ALL.
    EXPECT_EQ(column(QStringLiteral("SELECT X.ID, X.ORIGEM FROM (") + branch +
                     QStringLiteral(") X ORDER BY X.ID")),
              expected);
    // The constant row has ID 0, so ordering by the first column puts 'zero' ahead of the three
    // joined rows.
    EXPECT_EQ(
        column(QStringLiteral("SELECT * FROM (SELECT 0 ID, 'zero' ORIGEM FROM DUAL UNION ALL ") +
               branch + QStringLiteral(") ORDER BY 1")),
        QStringList{QStringLiteral("zero")} + expected);
}

// Movement 4 shows the difference. It refers to object 11, whose ATIVO is 0, so with the test
// inside the join it finds no partner and stays with a NULL description. Applied after the join,
// the same test would leave movement 1 alone.
TEST_F(QueryShapes, OuterJoinConditionsOnTheOptionalTableStayInTheJoin) {
    // A constant test marked (+) filters the joined rows only; an unmarked one filters the result.
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT C.ID, O.DESCRICAO FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O "
                  "WHERE C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO(+) AND O.ATIVO(+) = 1 ORDER "
                  "BY C.ID")),
              (QStringList{QStringLiteral("Obra"), QString(), QString(), QString()}));
    // Here the unmarked IS NULL has to run after the join: movements 1 and 4 have found a
    // description and drop out, leaving 2 and 3. As part of the join condition it would remove no
    // movement, and four IDs would come back.
    EXPECT_EQ(column(QStringLiteral("SELECT C.ID FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O "
                                    "WHERE C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO(+) AND "
                                    "O.DESCRICAO IS NULL ORDER BY C.ID"),
                     0),
              (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
}

// A (+) that has no faithful rewriting must stop the statement, because dropping the mark would
// silently return other rows. The case with two marked sides gets Oracle's own ORA-01468; the
// other four are reported as ORA-03001 followed by the construct that was refused.
TEST_F(QueryShapes, OuterJoinThatCannotBeRewrittenFailsNamingIt) {
    const struct {
        const char* sql;
        // The full text is compared, not just the code, so rewording a message in the engine means
        // changing it here too.
        const char* message;
    } cases[] = {
        {"SELECT C.ID FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O WHERE C.CODIGO_OBJETO_CUSTO = "
         "O.CODIGO_OBJETO_CUSTO(+) OR C.ID = 1",
         "ORA-03001: unimplemented feature: (+) outer join in a condition with OR"},
        {"SELECT C.ID FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O WHERE C.CODIGO_OBJETO_CUSTO = "
         "CODIGO_OBJETO_CUSTO(+)",
         "ORA-03001: unimplemented feature: (+) on a column without its table alias"},
        {"SELECT C.ID FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O, KORVA_MAT.TIPO_MOVIMENTACAO "
         "T "
         "WHERE O.CODIGO_OBJETO_CUSTO(+) = T.CODIGO_TIPO_MOVIMENTACAO(+)",
         "ORA-01468: a predicate may reference only one outer-joined table"},
        {"SELECT C.ID FROM KORVA_MAT.MOV C JOIN KORVA_GER.OBJETO_CUSTO O ON 1 = 1 WHERE C.ID = "
         "O.CODIGO_OBJETO_CUSTO(+)",
         "ORA-03001: unimplemented feature: (+) outer join together with JOIN"},
        {"SELECT O.DESCRICAO(+) FROM KORVA_GER.OBJETO_CUSTO O",
         "ORA-03001: unimplemented feature: (+) outside the WHERE clause of a SELECT"},
    };
    // Streaming the SQL into the expectation tells which case failed, and the loop goes on to the
    // remaining ones.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), QString::fromUtf8(c.message)) << c.sql;
}

// Window functions see the rows that WHERE leaves. With movement 4 removed, the total over the
// whole result is 5 + 3 + 2 = 10; if it were computed before filtering it would be 20.
TEST_F(QueryShapes, AnalyticFunctionsSetOperatorsAndSubSelects) {
    // Gives the IN sub-select below a row to find: key 1 with the number 20, the type of movements
    // 1 and 2.
    session_->execute(
        QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 20)"));
    // The 1 = 1 makes the first condition true for every row, so the IN list has to be translated
    // and run but does not change the result. Its alias c hides the outer C inside the sub-select,
    // since unquoted names ignore case. Movements 2 and 3 pass NOT EXISTS because a NULL cost
    // object equals nothing.
    const auto rs = session_->execute(QStringLiteral(
        "SELECT C.ID,\n"
        "       SUM(DECODE(C.OPERACAO,'E',C.QUANTIDADE,'S',(C.QUANTIDADE * (-1)))) OVER(PARTITION "
        "BY C.OPERACAO ORDER BY C.ID ROWS UNBOUNDED PRECEDING) SALDO,\n"
        "       SUM(C.QUANTIDADE)OVER(PARTITION BY C.OPERACAO) TOTAL,\n"
        "       ROW_NUMBER() OVER(PARTITION BY C.OPERACAO ORDER BY C.ID) RN,\n"
        "       SUM(C.QUANTIDADE) OVER() GERAL\n"
        "  FROM KORVA_MAT.MOV C\n"
        " WHERE (1 = 1 OR C.CODIGO_TIPO_MOVIMENTACAO IN (select numero from korva.clausula_in c "
        "where c.chave = 1))\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_GER.OBJETO_CUSTO IT WHERE IT.CODIGO_OBJETO_CUSTO = "
        "C.CODIGO_OBJETO_CUSTO AND IT.ATIVO = 0)\n"
        " ORDER BY C.ID"));
    // Stops the test on a wrong count, since the loop below indexes three rows.
    ASSERT_EQ(rs.rows.size(), 3u); // movement 4 has an inactive cost object
    // The running sum negates 'S' quantities: -5, then -5 - 3 = -8, then -8 - 2 = -10.
    const double saldo[] = {-5, -8, -10};
    const double rn[] = {1, 2, 3};
    // Columns 1 to 4 are SALDO, TOTAL, RN and GERAL. TOTAL and GERAL agree because the rows left
    // form a single 'S' partition.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(rs.rows[i][1].toDouble(), saldo[i]);
        EXPECT_DOUBLE_EQ(rs.rows[i][2].toDouble(), 10);
        EXPECT_DOUBLE_EQ(rs.rows[i][3].toDouble(), rn[i]);
        EXPECT_DOUBLE_EQ(rs.rows[i][4].toDouble(), 10);
    }
    // Set operators have equal precedence and apply from left to right. The union gives (1,a),
    // (2,a), (1,b), and MINUS then takes (2,a) away. If MINUS bound more tightly it would act on
    // the last branch alone and (2,a) would survive.
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT ID, 'a' X FROM KORVA_MAT.MOV WHERE ID < 3 UNION ALL SELECT ID, 'b' FROM "
                  "KORVA_MAT.MOV WHERE ID = 1 MINUS SELECT 2, 'a' FROM DUAL")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// SQLite treats NULL as smaller than other values, the opposite of Oracle's default, so the engine
// has to place NULLs itself wherever an ORDER BY can appear. Movements 2 and 3 tie on NULL, and a
// second key on ID settles their order in the cases that sort by cost object.
TEST_F(QueryShapes, NullsSortLastAscendingAndFirstDescendingAsInOracle) {
    // CODIGO_OBJETO_CUSTO by ID: 10, NULL, NULL, 11.
    const struct {
        // Covers sort keys given by name, by position and as an expression. In the DECODE case
        // movement 4 also becomes NULL, so 2, 3 and 4 precede movement 1 in descending order.
        const char* sql;
        // The IDs in result order, joined with commas. For the partitioned case, the 'S' rows are
        // numbered 2, 3, 1 and the 'E' row is 4; sorting by number and then ID interleaves them as
        // 2,4,3,1.
        const char* ids;
    } cases[] = {
        {"SELECT ID FROM KORVA_MAT.MOV ORDER BY CODIGO_OBJETO_CUSTO, ID", "1,4,2,3"},
        {"SELECT ID FROM KORVA_MAT.MOV ORDER BY CODIGO_OBJETO_CUSTO ASC, ID DESC", "1,4,3,2"},
        {"SELECT ID FROM KORVA_MAT.MOV ORDER BY CODIGO_OBJETO_CUSTO DESC, ID", "2,3,4,1"},
        {"SELECT ID, CODIGO_OBJETO_CUSTO FROM KORVA_MAT.MOV ORDER BY 2 DESC, 1", "2,3,4,1"},
        // Written null orderings stay.
        {"SELECT ID FROM KORVA_MAT.MOV ORDER BY CODIGO_OBJETO_CUSTO NULLS FIRST, ID", "2,3,1,4"},
        {"SELECT ID FROM KORVA_MAT.MOV ORDER BY CODIGO_OBJETO_CUSTO DESC NULLS LAST, ID",
         "4,1,2,3"},
        // Inside a sub-select, a set operation and analytic functions.
        {"SELECT X.ID FROM (SELECT ID, ROW_NUMBER() OVER (ORDER BY CODIGO_OBJETO_CUSTO, ID) RN "
         "FROM KORVA_MAT.MOV) X ORDER BY X.RN",
         "1,4,2,3"},
        {"SELECT ID FROM (SELECT ID, ROW_NUMBER() OVER (PARTITION BY OPERACAO ORDER BY "
         "CODIGO_OBJETO_CUSTO DESC, ID) RN FROM KORVA_MAT.MOV) ORDER BY RN, ID",
         "2,4,3,1"},
        {"SELECT ID FROM KORVA_MAT.MOV WHERE ID < 3 UNION ALL SELECT ID FROM KORVA_MAT.MOV "
         "WHERE ID > 2 ORDER BY 1 DESC",
         "4,3,2,1"},
        {"SELECT ID FROM KORVA_MAT.MOV ORDER BY DECODE(OPERACAO, 'E', NULL, CODIGO_OBJETO_CUSTO) "
         "DESC, ID",
         "2,3,4,1"},
    };
    // Index 0 is passed because the ID comes first in these queries, including the one that
    // selects a second column to sort by.
    for (const auto& c : cases)
        EXPECT_EQ(column(QString::fromUtf8(c.sql), 0).join(u','), QString::fromUtf8(c.ids))
            << c.sql;
}

// ROWNUM counts rows as they leave the inner query, so the sort in the sub-select must take effect
// before the limit. Limiting first would pick rows in storage order and sort them afterwards.
TEST_F(QueryShapes, RowLimitsAndCommonTables) {
    // MOV by QUANTIDADE descending: 4 (10), 1 (5), 2 (3), 3 (2).
    const struct {
        // The query that returns RN keeps its filter outside the numbering: in descending order
        // movement 4 gets 1 and movement 3 gets 2. Pushing ID = 3 inside would number that row 1.
        // In the last case S holds three movements, so T.N is 3 and movement 3 alone reaches it.
        const char* sql;
        // The first column joined with commas; for the RN query this is a row number, not an ID.
        const char* ids;
    } cases[] = {
        {"SELECT ID FROM (SELECT ID FROM KORVA_MAT.MOV ORDER BY QUANTIDADE DESC) WHERE ROWNUM <= 2",
         "4,1"},
        {"SELECT ID FROM (SELECT ID FROM KORVA_MAT.MOV ORDER BY QUANTIDADE DESC) WHERE ROWNUM < 2",
         "4"},
        {"SELECT X.ID FROM (SELECT ID FROM KORVA_MAT.MOV ORDER BY QUANTIDADE) X WHERE ROWNUM = 1 "
         "AND X.ID > 0",
         "3"},
        {"SELECT RN FROM (SELECT ROWNUM RN, ID FROM (SELECT ID FROM KORVA_MAT.MOV ORDER BY ID "
         "DESC)) WHERE ID = 3",
         "2"},
        {"SELECT ID FROM KORVA_MAT.MOV ORDER BY QUANTIDADE DESC FETCH FIRST 3 ROWS ONLY", "4,1,2"},
        {"SELECT ID FROM KORVA_MAT.MOV ORDER BY QUANTIDADE DESC OFFSET 1 ROWS FETCH NEXT 2 ROWS "
         "ONLY",
         "1,2"},
        {"WITH S AS (SELECT ID, OPERACAO FROM KORVA_MAT.MOV WHERE OPERACAO = 'S'), T (N) AS "
         "(SELECT COUNT(*) FROM S) SELECT S.ID FROM S, T WHERE S.ID >= T.N ORDER BY 1",
         "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(column(QString::fromUtf8(c.sql), 0).join(u','), QString::fromUtf8(c.ids))
            << c.sql;
}

// Follows one sequence through its life, so the steps depend on their order: CURRVAL needs the
// NEXTVAL calls of the insert, and the last check needs the drop.
TEST_F(QueryShapes, SequencesFromCreateToDrop) {
    // NEXTVAL is drawn once for each selected row. OBJETO_CUSTO has two rows, so the insert uses
    // 100 and 110.
    session_->executeScript(QStringLiteral(R"(
        CREATE SEQUENCE KORVA_MAT.SQ_MOV START WITH 100 INCREMENT BY 10 NOCACHE;
        INSERT INTO KORVA_MAT.MOV (ID) SELECT KORVA_MAT.SQ_MOV.NEXTVAL FROM KORVA_GER.OBJETO_CUSTO;
    )"));
    // The seeded movements have IDs below 100, so the filter leaves just the two inserted rows.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM KORVA_MAT.MOV WHERE ID >= 100 ORDER BY ID"), 0)
                  .join(u','),
              QStringLiteral("100,110"));
    // CURRVAL repeats the last number drawn in this session and does not advance the sequence.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT KORVA_MAT.SQ_MOV.CURRVAL FROM DUAL")).toDouble(),
                     110);
    session_->execute(QStringLiteral("DROP SEQUENCE KORVA_MAT.SQ_MOV"));
    // After the drop the name must be unknown again, with Oracle's own error rather than a
    // restarted sequence.
    EXPECT_EQ(errorOf(QStringLiteral("SELECT KORVA_MAT.SQ_MOV.NEXTVAL FROM DUAL")),
              QStringLiteral("ORA-02289: sequence does not exist"));
}

// The SQL keeps the dialogs' odd spacing, mixed case and marker comments, because the engine has
// to accept it unedited. ALMOXARIFADO is not created in this class, so the expected counts and
// names rest on the base fixture's rows. The last statement selects ROWID first, which makes NOME
// the second column that column() reads by default.
TEST_F(QueryShapes, LookupDialogStatementsRunAsWritten) {
    // The multi-select dialog wraps the caller's SELECT and appends its filter lines.
    const auto wrapped =
        session_->execute(QStringLiteral("SELECT T.*  FROM (\n"
                                         "SELECT Nome \"Descrição\", CODIGO_Almoxarifado "
                                         "\"Código\" , ativo   FROM KORVA_MAT.Almoxarifado\n"
                                         ") T \n"
                                         "/* Clausula WHERE */\n"
                                         "WHERE Upper(\"Descrição\") LIKE '%CENTR%' \n"
                                         "/* Clausula ORDER BY */\n"
                                         " AND ATIVO = 1 "));
    // Checked before the names, which are read by index.
    ASSERT_EQ(wrapped.columns.size(), 3u);
    // Quoted aliases keep their case and accents, as the dialog shows them as headings and refers
    // to them in its filter.
    EXPECT_EQ(wrapped.columns[0].name, QStringLiteral("Descrição"));
    EXPECT_EQ(wrapped.columns[1].name, QStringLiteral("Código"));
    // An unquoted name comes back in upper case, as in Oracle, although the statement writes it in
    // lower case.
    EXPECT_EQ(wrapped.columns[2].name, QStringLiteral("ATIVO"));
    EXPECT_EQ(wrapped.rows.size(), 2u);
    // The single-table dialog: its search parameter and its sort markers.
    const auto sorted = session_->execute(
        QStringLiteral("SELECT Nome \"Descrição\", CODIGO_almoxarifado \"Código\"\n  FROM "
                       "KORVA_MAT.Almoxarifado\n"
                       " where nome like :wordsearch order by \"Código\" DESC /* ORDER DESC */"),
        {{QStringLiteral("WordSearch"), Variant::fromUString(QStringLiteral("C%"))}});
    // Two rows also prove that the parameter was bound: it is supplied as WordSearch while the
    // statement says :wordsearch, so names must match regardless of case.
    ASSERT_EQ(sorted.rows.size(), 2u);
    // Code 3 comes first because the sort is descending on the quoted alias.
    EXPECT_DOUBLE_EQ(sorted.rows[0][1].toDouble(), 3);
    // The word-search dialogs: no alias on the sub-select, ORDER BY after the markers.
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT * FROM (\nSELECT ROWID, NOME FROM KORVA_MAT.ALMOXARIFADO\n)\n/* Clausula "
                  "WHERE */\n"
                  "WHERE \"NOME\" >= 'D' \n/* Clausula ORDER BY */\nORDER BY \"NOME\"")),
              (QStringList{QStringLiteral("Obra Norte")}));
}

// The script leaves a replaced view, a unique index and one temporary row, which the checks below
// look at from this session and from a second one.
TEST_F(QueryShapes, SessionPrivateTablesAndOracleDdl) {
    // The view is created twice so that the second definition has to replace an existing one. The
    // unique index can be built because the seeded IDs are distinct.
    session_->executeScript(QStringLiteral(R"(
        CREATE OR REPLACE VIEW KORVA_MAT.V_MOV AS SELECT C.ID, O.DESCRICAO FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O
          WHERE C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO(+);
        CREATE OR REPLACE VIEW KORVA_MAT.V_MOV AS SELECT C.ID, O.DESCRICAO, SYSDATE AGORA FROM KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O
          WHERE C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO(+);
        CREATE UNIQUE INDEX KORVA_MAT.UK_MOV ON KORVA_MAT.MOV (ID);
        INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1);
    )"));
    // The view keeps the outer join of its definition: an inner join would count 2, movements 1
    // and 4.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.V_MOV")).toDouble(), 4);
    // ID 1 is already taken. The refused insert must leave nothing behind, as the second session
    // still counts four rows below.
    EXPECT_TRUE(errorOf(QStringLiteral("INSERT INTO KORVA_MAT.MOV (ID) VALUES (1)"))
                    .startsWith(QStringLiteral("ORA-00001")));
    // Another session sees the view and the temporary table, but not this session's rows.
    auto other = ServerSession::openAsOwner(path_, &catalog_);
    // Opened on the same file while the first session is still active, so a shared table would
    // show the row inserted above.
    EXPECT_DOUBLE_EQ(other->execute(QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN"))
                         .rows[0][0]
                         .toDouble(),
                     0);
    EXPECT_DOUBLE_EQ(other->execute(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.V_MOV"))
                         .rows[0][0]
                         .toDouble(),
                     4);
    // Asked again after the second session has used the table, to show that its own row is still
    // there.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN")).toDouble(),
                     1);
    // Without an ON COMMIT clause Oracle would empty the table at each commit. The engine refuses
    // such a definition and names the clause it needs.
    EXPECT_TRUE(errorOf(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE KORVA.X (A NUMBER)"))
                    .contains(QStringLiteral("ON COMMIT PRESERVE ROWS")));
}

} // namespace
} // namespace korva::suitedb::test
