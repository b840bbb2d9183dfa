// Golden translations: an Oracle statement in, the SQLite text the engine runs (or its refusal)
// out.
#include "tests/engine/golden_catalog.h"

#include "suitedb/engine/server_error.h"
#include "suitedb/engine/sqlite_emitter.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace korva::suitedb::test {
namespace {

struct Golden {
    const char* oracle;
    const char* sqlite; // the statements, joined by " ; " when several
};

QString emitted(const char* oracle) {
    const detail::Translation tr =
        detail::emitStatement(QString::fromUtf8(oracle), goldenContext());
    QStringList out(tr.statements.begin(), tr.statements.end());
    return out.join(QStringLiteral(" ; "));
}

void expectGolden(std::initializer_list<Golden> cases) {
    for (const Golden& c : cases) {
        try {
            EXPECT_EQ(emitted(c.oracle), QString::fromUtf8(c.sqlite)) << c.oracle;
        } catch (const sql::ParseError& e) {
            ADD_FAILURE() << c.oracle << ": " << e.message().toStdString();
        }
    }
}

TEST(EmitterGolden, ExpressionsTakeOraclesMeaning) {
    expectGolden({
        // '' is NULL; DATE literals and SYSDATE through the engine's functions.
        {"SELECT '', 'a''b', DATE '2024-01-31', SYSDATE FROM DUAL",
         "SELECT NULL, 'a''b', KORVA_TO_DATE('2024-01-31'), KORVA_SYSDATE() FROM DUAL"},
        // + and - look at the values (dates); literals alone stay SQLite's.
        // + and - look at the values (dates); * and / are exact NUMBER arithmetic.
        {"SELECT DATA + 1, 1 - 2 * 3, QTD - ID FROM KORVA_MAT.MOV",
         "SELECT KORVA_DATE_ADD(DATA, 1), KORVA_DATE_SUB(1, KORVA_NUM_MUL_EXACT(2, 3)), "
         "KORVA_DATE_SUB(QTD, ID) FROM KORVA_MAT__MOV"},
        {"SELECT (DATA - 1) * 2, - (ID + 1), 7 / 2 FROM KORVA_MAT.MOV",
         "SELECT KORVA_NUM_MUL(KORVA_DATE_SUB_EXACT(DATA, 1), 2), -KORVA_DATE_ADD(ID, 1), "
         "KORVA_NUM_DIV(7, 2) FROM KORVA_MAT__MOV"},
        // || skips NULLs, whatever the operands: a CASE, an operator expression; what is not a
        // text joins as TO_CHAR writes it.
        {"SELECT 'a' || NOME || (ID + 1) FROM KORVA_MAT.MOV",
         "SELECT NULLIF(IFNULL('a', '') || IFNULL(NOME, '') || "
         "IFNULL(KORVA_TO_CHAR(KORVA_DATE_ADD_EXACT(ID, 1)), ''), '') FROM KORVA_MAT__MOV"},
        {"SELECT CASE WHEN ID > 1 THEN 'x' END || 'y' R FROM KORVA_MAT.MOV",
         "SELECT NULLIF(IFNULL(CASE WHEN ID > 1 THEN 'x' END, '') || IFNULL('y', ''), '') R FROM "
         "KORVA_MAT__MOV"},
        // DECODE and NVL2 match NULL with IS; renamed functions; the rest as written.
        {"SELECT DECODE(ID, NULL, 0, 1, 10, 99), NVL2(NOME, 1, 2) FROM KORVA_MAT.MOV",
         "SELECT CASE WHEN ID IS NULL THEN 0 WHEN ID = 1 THEN 10 ELSE 99 END, CASE WHEN NOME IS "
         "NOT NULL THEN 1 ELSE 2 END FROM KORVA_MAT__MOV"},
        {"SELECT NVL(NOME, 'x'), ROUND(QTD, 2), SUBSTR(NOME, 2), COALESCE(ID, 0) FROM "
         "KORVA_MAT.MOV",
         "SELECT COALESCE(NOME, 'x'), KORVA_ROUND(QTD, 2), KORVA_SUBSTR(NOME, 2), COALESCE(ID, 0) "
         "FROM KORVA_MAT__MOV"},
        // SUM and AVG are exact; aggregates and windows alike.
        {"SELECT COUNT(*), COUNT(DISTINCT ID), SUM(QTD), AVG(DISTINCT QTD) FROM KORVA_MAT.MOV",
         "SELECT COUNT(*), COUNT(DISTINCT ID), KORVA_SUM(QTD), KORVA_AVG(DISTINCT QTD) FROM "
         "KORVA_MAT__MOV"},
        {"SELECT TRIM(NOME), TRIM(LEADING '0' FROM NOME), TRIM(TRAILING FROM NOME), TRIM('x' FROM "
         "NOME) FROM KORVA_MAT.MOV",
         "SELECT KORVA_TRIM('B', NULL, NOME), KORVA_TRIM('L', '0', NOME), KORVA_TRIM('T', NULL, "
         "NOME), KORVA_TRIM('B', 'x', NOME) FROM KORVA_MAT__MOV"},
        {"SELECT LISTAGG(NOME, ', ') WITHIN GROUP (ORDER BY ID, DATA DESC, QTD NULLS FIRST) L FROM "
         "KORVA_MAT.MOV",
         "SELECT KORVA_LISTAGG(NOME, ', ', 'ALDFAF', ID, DATA, QTD) L FROM KORVA_MAT__MOV"},
        // Binds: one number per name, any case.
        {"SELECT :Valor, :1, :VALOR FROM DUAL WHERE :valor > 0",
         "SELECT ?1, ?2, ?1 FROM DUAL WHERE ?1 > 0"},
        // Numbered in the order of the text.
        {"SELECT 1 FROM KORVA_MAT.MOV WHERE DATA BETWEEN :INICIO AND :FIM AND ID IN (:A, :B) AND "
         "CASE WHEN :C = 1 THEN :D END = :E",
         "SELECT 1 FROM KORVA_MAT__MOV WHERE DATA BETWEEN ?1 AND ?2 AND ID IN (?3, ?4) AND CASE "
         "WHEN ?5 = 1 THEN ?6 END = ?7"},
        // Server functions with and without parentheses; schema-qualified columns.
        {"SELECT KORVA.PKG.DOBRO(ID), KORVA.AGORA, PKG.DOBRO(1), KORVA_MAT.MOV.ID FROM "
         "KORVA_MAT.MOV",
         "SELECT KORVA__PKG__DOBRO(ID), KORVA__AGORA(), KORVA__PKG__DOBRO(1), KORVA_MAT__MOV.ID "
         "FROM "
         "KORVA_MAT__MOV"},
        // Precedence kept by parentheses where SQLite's differs or the tree needs them.
        {"SELECT 1 FROM DUAL WHERE NOT (1 = 1 OR 2 = 2) AND 3 BETWEEN 1 AND 4",
         "SELECT 1 FROM DUAL WHERE NOT (1 = 1 OR 2 = 2) AND 3 BETWEEN 1 AND 4"},
        {"SELECT \"Descrição\" \"Nome Longo\" FROM KORVA_MAT.OUTRA M WHERE M.NOME LIKE 'a\\%' "
         "ESCAPE '\\'",
         "SELECT \"Descrição\" \"Nome Longo\" FROM KORVA_MAT__OUTRA M WHERE M.NOME LIKE 'a\\%' "
         "ESCAPE "
         "'\\'"},
        // A text compared with a DATE is read under the session's date format.
        {"SELECT ID FROM KORVA_MAT.MOV WHERE DATA >= '01/02/2024'",
         "SELECT ID FROM KORVA_MAT__MOV WHERE DATA >= KORVA_TO_DATE('01/02/2024')"},
        {"SELECT ID FROM KORVA_MAT.MOV WHERE NOME IN (1, 2)",
         "SELECT ID FROM KORVA_MAT__MOV WHERE KORVA_TO_NUMBER(NOME) IN (1, 2)"},
        // LIKE on a NUMBER compares the text TO_CHAR gives.
        {"SELECT ID FROM KORVA_MAT.MOV WHERE ID LIKE '1%'",
         "SELECT ID FROM KORVA_MAT__MOV WHERE KORVA_TO_CHAR(ID) LIKE '1%'"},
        // A NUMBER operation read by another hands over every digit (its _EXACT form), and so
        // does a literal no INTEGER or REAL holds; a value read by anything else is as stored.
        {"SELECT TO_CHAR(1 / 3 * 3), ROUND(QTD * ID, 2), ID * 2 FROM KORVA_MAT.MOV",
         "SELECT KORVA_TO_CHAR(KORVA_NUM_MUL_EXACT(KORVA_NUM_DIV_EXACT(1, 3), 3)), "
         "KORVA_ROUND(KORVA_NUM_MUL_EXACT(QTD, ID), 2), KORVA_NUM_MUL(ID, 2) FROM KORVA_MAT__MOV"},
        {"SELECT 10000000000000000000001 - 1, 10000000000000000000001 FROM DUAL",
         "SELECT KORVA_DATE_SUB(X'7f4b4e6600000000010040b2bac9e0191e02000000000000', "
         "1), 10000000000000000000001 FROM DUAL"},
    });
}

TEST(EmitterGolden, QueriesOrderNullsAsOracleAndRewriteOuterJoins) {
    expectGolden({
        {"SELECT ID FROM KORVA_MAT.MOV ORDER BY NOME, DATA DESC, QTD NULLS FIRST",
         "SELECT ID FROM KORVA_MAT__MOV ORDER BY NOME NULLS LAST, DATA DESC NULLS FIRST, QTD NULLS "
         "FIRST"},
        {"SELECT SUM(QTD) OVER (PARTITION BY ID ORDER BY DATA ROWS UNBOUNDED PRECEDING) S FROM "
         "KORVA_MAT.MOV",
         "SELECT KORVA_SUM(QTD) OVER (PARTITION BY ID ORDER BY DATA NULLS LAST ROWS UNBOUNDED "
         "PRECEDING) "
         "S FROM KORVA_MAT__MOV"},
        // (+): comma items become LEFT JOINs after the inner ones; the marked conjuncts their ON.
        {"SELECT M.ID FROM KORVA_MAT.MOV M, KORVA_MAT.ITEM I WHERE M.ID = I.ID(+) AND "
         "I.DESCRICAO(+) = 'x' AND M.QTD > 0",
         "SELECT M.ID FROM KORVA_MAT__MOV M LEFT JOIN KORVA_MAT__ITEM I ON M.ID = I.ID AND "
         "I.DESCRICAO = 'x' WHERE M.QTD > 0"},
        {"SELECT 1 FROM KORVA_MAT.ITEM I, KORVA_MAT.MOV M, DUAL D WHERE I.ID(+) = M.ID",
         "SELECT 1 FROM KORVA_MAT__MOV M, DUAL D LEFT JOIN KORVA_MAT__ITEM I ON I.ID = M.ID"},
        // A chain: the ON of each outer table names only tables before it.
        {"SELECT 1 FROM KORVA_MAT.ITEM B, KORVA_MAT.ITEM A, KORVA_MAT.MOV M WHERE B.ID(+) = A.ID "
         "AND A.ID(+) = M.ID",
         "SELECT 1 FROM KORVA_MAT__MOV M LEFT JOIN KORVA_MAT__ITEM A ON A.ID = M.ID LEFT JOIN "
         "KORVA_MAT__ITEM B ON B.ID = A.ID"},
        // Set operators: MINUS is EXCEPT; a nested or ordered operand becomes a sub-query.
        {"SELECT ID FROM KORVA_MAT.MOV UNION ALL SELECT ID FROM KORVA_MAT.ITEM MINUS SELECT 1 FROM "
         "DUAL ORDER BY 1 DESC",
         "SELECT ID FROM KORVA_MAT__MOV UNION ALL SELECT ID FROM KORVA_MAT__ITEM EXCEPT SELECT 1 "
         "FROM DUAL ORDER BY 1 DESC NULLS FIRST"},
        {"SELECT 1 FROM DUAL UNION (SELECT 2 FROM DUAL UNION SELECT 3 FROM DUAL)",
         "SELECT 1 FROM DUAL UNION SELECT * FROM (SELECT 2 FROM DUAL UNION SELECT 3 FROM DUAL)"},
        {"SELECT * FROM (SELECT ID FROM KORVA_MAT.MOV) X, KORVA_MAT.ITEM JOIN DUAL ON 1 = 1 WHERE "
         "EXISTS (SELECT 1 FROM DUAL) AND X.ID IN (SELECT ID FROM KORVA_MAT.ITEM)",
         "SELECT * FROM (SELECT ID FROM KORVA_MAT__MOV) X, KORVA_MAT__ITEM JOIN DUAL ON 1 = 1 "
         "WHERE "
         "EXISTS (SELECT 1 FROM DUAL) AND X.ID IN (SELECT ID FROM KORVA_MAT__ITEM)"},
        {"WITH A AS (SELECT 1 N FROM DUAL), B (M) AS (SELECT N FROM A) SELECT M FROM B",
         "WITH A AS (SELECT 1 N FROM DUAL), B (M) AS (SELECT N FROM A) SELECT M FROM B"},
        // A scalar sub-query raises on a second row; one of aggregates alone cannot have one.
        {"SELECT (SELECT NOME N FROM KORVA_MAT.MOV M WHERE M.ID = I.ID), (SELECT MAX(ID) FROM "
         "KORVA_MAT.MOV) FROM KORVA_MAT.ITEM I",
         "SELECT (SELECT KORVA_SCALAR(KORVA_VALUE1) FROM (SELECT NOME KORVA_VALUE1 FROM "
         "KORVA_MAT__MOV M WHERE M.ID = I.ID)), (SELECT MAX(ID) FROM KORVA_MAT__MOV) FROM "
         "KORVA_MAT__ITEM I"},
        {"SELECT M.ID, COUNT(*) N FROM KORVA_MAT.MOV M GROUP BY ID HAVING SUM(QTD) > 0 ORDER BY N, "
         "1",
         "SELECT M.ID, COUNT(*) N FROM KORVA_MAT__MOV M GROUP BY ID HAVING KORVA_SUM(QTD) > 0 "
         "ORDER BY N NULLS LAST, 1 NULLS LAST"},
        {"SELECT ID FROM KORVA_MAT.MOV ORDER BY ID FETCH FIRST 10 ROWS ONLY",
         "SELECT ID FROM KORVA_MAT__MOV ORDER BY ID NULLS LAST LIMIT 10"},
        {"SELECT ID FROM KORVA_MAT.MOV ORDER BY ID OFFSET :P ROWS FETCH NEXT 5 ROWS ONLY",
         "SELECT ID FROM KORVA_MAT__MOV ORDER BY ID NULLS LAST LIMIT 5 OFFSET ?1"},
        {"SELECT ID FROM KORVA_MAT.MOV OFFSET 5 ROWS",
         "SELECT ID FROM KORVA_MAT__MOV LIMIT -1 OFFSET 5"},
        // ROWNUM: a bound in WHERE is a limit, also through an ordered inline view; in a select
        // list it numbers the rows.
        {"SELECT * FROM (SELECT ID FROM KORVA_MAT.MOV ORDER BY QTD DESC) WHERE ROWNUM <= 10",
         "SELECT * FROM (SELECT ID FROM KORVA_MAT__MOV ORDER BY QTD DESC NULLS FIRST) LIMIT 10"},
        {"SELECT ID FROM KORVA_MAT.MOV WHERE QTD > 0 AND :N > ROWNUM",
         "SELECT ID FROM KORVA_MAT__MOV WHERE QTD > 0 LIMIT KORVA_DATE_SUB(?1, 1)"},
        {"SELECT ROWNUM RN, X.ID FROM (SELECT ID FROM KORVA_MAT.MOV ORDER BY ID) X WHERE ROWNUM = "
         "1",
         "SELECT ROW_NUMBER() OVER () RN, X.ID FROM (SELECT ID FROM KORVA_MAT__MOV ORDER BY ID "
         "NULLS LAST) X LIMIT 1"},
    });
}

TEST(EmitterGolden, WritesConvertIntoTheColumnsTypes) {
    expectGolden({
        // Every value written is fitted to its column's declared type.
        {"INSERT INTO KORVA_MAT.MOV (ID, DATA, NOME, QTD, CODIGO) VALUES (:ID, :D, '', 1, 2)",
         "INSERT INTO KORVA_MAT__MOV (ID, DATA, NOME, QTD, CODIGO) VALUES (KORVA_FIT_NUMBER(?1, "
         "NULL, NULL, 'KORVA_MAT.MOV.ID'), KORVA_TO_DATE(?2), KORVA_FIT_TEXT(NULL, 40, "
         "'KORVA_MAT.MOV.NOME'), KORVA_FIT_NUMBER(1, 15, 2, 'KORVA_MAT.MOV.QTD'), "
         "KORVA_FIT_NUMBER(2, NULL, 0, 'KORVA_MAT.MOV.CODIGO'))"},
        {"INSERT INTO KORVA_MAT.ITEM VALUES (1, 'a')",
         "INSERT INTO KORVA_MAT__ITEM VALUES (KORVA_FIT_NUMBER(1, NULL, NULL, "
         "'KORVA_MAT.ITEM.ID'), KORVA_FIT_TEXT('a', 60, 'KORVA_MAT.ITEM.DESCRICAO'))"},
        {"INSERT INTO KORVA_MAT.ITEM (DESCRICAO, ID) SELECT NOME, ID FROM KORVA_MAT.MOV UNION "
         "SELECT 'x', 1 FROM DUAL",
         "INSERT INTO KORVA_MAT__ITEM (DESCRICAO, ID) SELECT KORVA_FIT_TEXT(NOME, 60, "
         "'KORVA_MAT.ITEM.DESCRICAO'), KORVA_FIT_NUMBER(ID, NULL, NULL, 'KORVA_MAT.ITEM.ID') FROM "
         "KORVA_MAT__MOV UNION SELECT KORVA_FIT_TEXT('x', 60, 'KORVA_MAT.ITEM.DESCRICAO'), "
         "KORVA_FIT_NUMBER(1, NULL, NULL, 'KORVA_MAT.ITEM.ID') FROM DUAL"},
        {"UPDATE KORVA_MAT.MOV M SET M.DATA = M.DATA + 1, NOME = 'x' WHERE M.ID = 1",
         "UPDATE KORVA_MAT__MOV AS M SET DATA = KORVA_TO_DATE(KORVA_DATE_ADD(M.DATA, 1)), NOME = "
         "KORVA_FIT_TEXT('x', 40, 'KORVA_MAT.MOV.NOME') WHERE M.ID = 1"},
        // CHAR(n) is stored with its blanks; a literal compared with it is padded to n (the
        // column's index still serves), two literals lose theirs, two CHARs of different
        // lengths are compared without them, a VARCHAR2 or a bind as it stands.
        {"INSERT INTO KORVA_MAT.LETRA (C, V) VALUES ('a', 'a')",
         "INSERT INTO KORVA_MAT__LETRA (C, V) VALUES (KORVA_FIT_CHAR('a', 3, "
         "'KORVA_MAT.LETRA.C'), KORVA_FIT_TEXT('a', 3, 'KORVA_MAT.LETRA.V'))"},
        {"SELECT 1 FROM KORVA_MAT.LETRA WHERE C = 'a' AND C IN ('b', V) AND 'x' = 'x  ' AND C < L "
         "AND C = V AND C = :v",
         "SELECT 1 FROM KORVA_MAT__LETRA WHERE C = 'a  ' AND C IN ('b  ', V) AND 'x' = 'x' AND "
         "RTRIM(C, ' ') < RTRIM(L, ' ') AND C = V AND C = ?1"},
        {"DELETE KORVA_MAT.MOV WHERE ID = :1", "DELETE FROM KORVA_MAT__MOV WHERE ID = ?1"},
        {"TRUNCATE TABLE KORVA_MAT.MOV", "DELETE FROM KORVA_MAT__MOV"},
        {"BEGIN KORVA.GRAVAR(:A, 1); NULL; DELETE FROM KORVA_MAT.ITEM WHERE ID = :A; END;",
         "SELECT KORVA__GRAVAR(?1, 1) ; DELETE FROM KORVA_MAT__ITEM WHERE ID = ?1"},
    });
}

TEST(EmitterGolden, SchemaStatements) {
    expectGolden({
        {"CREATE TABLE NOVO.T (A NUMBER(15,2) DEFAULT 0 NOT NULL, B VARCHAR2(40 CHAR), D DATE "
         "DEFAULT SYSDATE, CONSTRAINT PK_T PRIMARY KEY (A)) TABLESPACE X",
         "CREATE TABLE NOVO__T (A NUMBER(15,2) DEFAULT (0) NOT NULL, B VARCHAR2(40), D DATE "
         "DEFAULT (KORVA_SYSDATE()), CONSTRAINT PK_T PRIMARY KEY (A))"},
        {"CREATE UNIQUE INDEX KORVA_MAT.UK ON KORVA_MAT.MOV (ID DESC, NOME)",
         "CREATE UNIQUE INDEX KORVA_MAT__UK ON KORVA_MAT__MOV (ID DESC, NOME)"},
        {"CREATE OR REPLACE VIEW KORVA_MAT.V (X) AS SELECT ID FROM KORVA_MAT.MOV",
         "DROP VIEW IF EXISTS KORVA_MAT__V ; CREATE VIEW KORVA_MAT__V (X) AS SELECT ID FROM "
         "KORVA_MAT__MOV"},
        {"DROP TABLE KORVA_MAT.MOV CASCADE CONSTRAINTS", "DROP TABLE KORVA_MAT__MOV"},
        // Sequences are rows of the engine's table, read by its functions; CREATE checks that no
        // table or view has the name, DROP that the sequence exists.
        {"CREATE SEQUENCE KORVA.SQ START WITH 10 INCREMENT BY -1 NOCACHE",
         "SELECT KORVA_SEQUENCE_NAME_FREE('KORVA__SQ') ; INSERT INTO KORVA_ENGINE_SEQUENCES (NAME, "
         "NEXT_VALUE, INCREMENT) VALUES ('KORVA.SQ', 10, -1)"},
        {"CREATE SEQUENCE SQ",
         "SELECT KORVA_SEQUENCE_NAME_FREE('SQ') ; INSERT INTO KORVA_ENGINE_SEQUENCES (NAME, "
         "NEXT_VALUE, INCREMENT) VALUES ('SQ', 1, 1)"},
        {"DROP SEQUENCE KORVA.SQ", "SELECT KORVA_SEQUENCE_EXISTS('KORVA.SQ') ; DELETE FROM "
                                   "KORVA_ENGINE_SEQUENCES WHERE NAME = 'KORVA.SQ'"},
        {"INSERT INTO KORVA_MAT.ITEM (ID) VALUES (KORVA.SQ.NEXTVAL)",
         "INSERT INTO KORVA_MAT__ITEM (ID) VALUES (KORVA_FIT_NUMBER(KORVA_NEXTVAL('KORVA.SQ'), "
         "NULL, NULL, 'KORVA_MAT.ITEM.ID'))"},
        {"SELECT SQ.CURRVAL FROM DUAL", "SELECT KORVA_CURRVAL('SQ') FROM DUAL"},
    });
    const auto tr = detail::emitStatement(
        QStringLiteral("CREATE GLOBAL TEMPORARY TABLE NOVO.G (A NUMBER) ON COMMIT PRESERVE ROWS"),
        goldenContext());
    EXPECT_EQ(tr.gttName, QStringLiteral("NOVO__G"));
    EXPECT_EQ(tr.gttDdl, QStringLiteral("CREATE TEMP TABLE NOVO__G (A NUMBER)"));
    EXPECT_EQ(tr.newSchemas, QStringList{QStringLiteral("NOVO")});
}

struct Refusal {
    const char* oracle;
    int code;
    const char* text;
    int line, column; // where the refused construct starts
};

TEST(EmitterGolden, RefusalsNameTheConstructAndItsPosition) {
    const Refusal cases[] = {
        {"SELECT M.ID FROM KORVA_MAT.MOV M, KORVA_MAT.ITEM I\nWHERE M.ID = I.ID(+) OR M.ID = 1",
         3001, "unimplemented feature: (+) outer join in a condition with OR", 2, 14},
        {"SELECT 1 FROM KORVA_MAT.MOV M, KORVA_MAT.ITEM I WHERE M.ID = ID(+)", 3001,
         "unimplemented feature: (+) on a column without its table alias", 1, 62},
        {"SELECT 1 FROM KORVA_MAT.MOV M, KORVA_MAT.ITEM I, DUAL D WHERE I.ID(+) = D.DUMMY(+)", 1468,
         "a predicate may reference only one outer-joined table", 1, 73},
        {"SELECT 1 FROM KORVA_MAT.MOV M, KORVA_MAT.ITEM I, DUAL D WHERE M.ID(+) = I.ID AND I.ID(+) "
         "= M.ID",
         1416, "two tables cannot be outer-joined to each other", 1, 63},
        {"SELECT 1 FROM KORVA_MAT.MOV M WHERE M.ID(+) = 1", 3001,
         "unimplemented feature: (+) on every table of the FROM list", 1, 37},
        {"SELECT 1 FROM KORVA_MAT.MOV M WHERE X.ID(+) = M.ID", 904, "\"X\": invalid identifier", 1,
         37},
        {"SELECT I.ID(+) FROM KORVA_MAT.ITEM I", 3001,
         "unimplemented feature: (+) outside the WHERE clause of a SELECT", 1, 8},
        {"SELECT DATA + DATA FROM KORVA_MAT.MOV", 975, "date + date not allowed", 1, 15},
        {"SELECT 1 - SYSDATE FROM DUAL", 932, "inconsistent datatypes: expected NUMBER got DATE", 1,
         12},
        {"SELECT 1 FROM DUAL WHERE ROWNUM > 1", 3001, "unimplemented feature: ROWNUM", 1, 26},
        {"SELECT ID FROM KORVA_MAT.MOV WHERE ROWNUM <= 5 ORDER BY ID", 3001,
         "unimplemented feature: ROWNUM in a query that sorts, groups or removes duplicates (use "
         "an inline view)",
         1, 36},
        {"SELECT ID FROM KORVA_MAT.MOV ORDER BY ROWNUM", 3001, "unimplemented feature: ROWNUM", 1,
         39},
        {"MERGE INTO X USING Y ON (1 = 1)", 3001, "unimplemented feature: MERGE", 1, 1},
        {"SELECT DECODE(1, 2) FROM DUAL", 938, "not enough arguments for function", 1, 8},
        {"ALTER SESSION SET NLS_LANGUAGE = 'x'", 3001,
         "unimplemented feature: ALTER SESSION SET NLS_LANGUAGE", 1, 19},
        {"BEGIN COMMIT; END;", 3001, "unimplemented feature: COMMIT inside a block", 1, 7},
        // A column neither grouped nor aggregated: SQLite would answer with some row's value.
        {"SELECT ID, NOME, COUNT(*) FROM KORVA_MAT.MOV GROUP BY ID", 979,
         "not a GROUP BY expression", 1, 12},
        {"SELECT ID FROM KORVA_MAT.MOV GROUP BY ID ORDER BY QTD", 979, "not a GROUP BY expression",
         1, 51},
        {"SELECT NOME || 'x', SUM(QTD) FROM KORVA_MAT.MOV", 937,
         "not a single-group group function", 1, 8},
    };
    for (const Refusal& c : cases) {
        try {
            const QString out = emitted(c.oracle);
            ADD_FAILURE() << c.oracle << " gave " << out.toStdString();
        } catch (const sql::ParseError& e) {
            EXPECT_EQ(e.code(), c.code) << c.oracle;
            EXPECT_EQ(e.text(), QString::fromUtf8(c.text)) << c.oracle;
            EXPECT_EQ(e.position().line, c.line) << c.oracle;
            EXPECT_EQ(e.position().column, c.column) << c.oracle;
        }
    }
}

TEST(EmitterGolden, CatalogErrorsAreTheServers) {
    const struct {
        const char* oracle;
        const char* message;
    } cases[] = {
        {"SELECT KORVA.PKG.DOBRO(1, 2) FROM DUAL",
         "ORA-06553: PLS-306: wrong number or types of arguments in call to 'DOBRO'"},
        {"SELECT KORVA.GRAVAR FROM DUAL",
         "ORA-06553: PLS-221: 'GRAVAR' is not a procedure or is undefined"},
        {"SELECT X.Y(1) FROM DUAL", "ORA-00904: \"X\".\"Y\": invalid identifier"},
        {"BEGIN KORVA.NADA; END;",
         "ORA-06550: PLS-00201: identifier 'KORVA.NADA' must be declared"},
        {"BEGIN KORVA.AGORA; END;",
         "ORA-06550: PLS-00221: 'KORVA.AGORA' is not a procedure or is undefined"},
        {"CREATE VIEW V AS SELECT :A X FROM DUAL",
         "ORA-01027: bind variables not allowed for data definition operations"},
        // Through translate(): the parser's refusals become server errors without the position.
        {"SELECT FROM DUAL", "ORA-00936: missing expression"},
    };
    for (const auto& c : cases) {
        try {
            detail::translate(QString::fromUtf8(c.oracle), goldenContext());
            ADD_FAILURE() << c.oracle;
        } catch (const ServerError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.oracle;
        }
    }
}

} // namespace
} // namespace korva::suitedb::test
