// What lives in a session or beyond one statement: sequences, session-private tables, NLS
// settings, blocks as one unit, views and indexes made by DDL.
#include "tests/dialect/dialect_fixture.h"

namespace korva::test::dialect {
namespace {

// Objects a test makes outside its session are dropped at its end, also when it failed: the
// PostgreSQL database is shared by the program's tests.
class Sessions : public BothEngines {
protected:
    // run() hands a refusal back as text, such as an ORA- code, and these results are thrown away.
    // Dropping an object the test never made, or already dropped itself, therefore does no harm.
    // The check on the session covers a set-up that got none, since run() needs one.
    void TearDown() override {
        if (hasSession())
            for (const char* sql : {"DROP SEQUENCE KORVA_MAT.SQ_MOV", "DROP VIEW KORVA_MAT.V_MOV",
                                    "DROP INDEX KORVA_MAT.UK_MOV"})
                run(QString::fromUtf8(sql));
        // The base class goes last because the drops above still need the session.
        BothEngines::TearDown();
    }
};

// The steps build on one another: the sequence hands out 100 and 110 to this session, then 120 to
// a second one, so a NEXTVAL added or moved changes the later numbers.
TEST_P(Sessions, SequencesFromCreateToDrop) {
    // DDL reports "changed 0", as a statement that touches no rows does.
    EXPECT_EQ(run(QStringLiteral("CREATE SEQUENCE KORVA_MAT.SQ_MOV START WITH 100 INCREMENT BY 10 "
                                 "NOCACHE")),
              QStringLiteral("changed 0"));
    // This has to stand before the INSERT below, whose NEXTVAL is the first this session takes.
    EXPECT_TRUE(
        matches(run(QStringLiteral("SELECT KORVA_MAT.SQ_MOV.CURRVAL FROM DUAL")), "ORA-08002"))
        << "CURRVAL before the session's first NEXTVAL";
    // Every row takes a value of its own.
    EXPECT_EQ(run(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) SELECT "
                                 "KORVA_MAT.SQ_MOV.NEXTVAL, 1 FROM KORVA_GER.OBJETO_CUSTO")),
              QStringLiteral("changed 2"));
    // The two rows got 100 and 100 + 10. Sorting keeps the check free of which source row was read
    // first. In the result text, ";" parts rows and "|" parts columns.
    EXPECT_EQ(run(QStringLiteral("SELECT CHAVE FROM KORVA.CLAUSULA_IN ORDER BY 1")),
              QStringLiteral("100;110"));
    EXPECT_EQ(run(QStringLiteral("SELECT KORVA_MAT.SQ_MOV.CURRVAL FROM DUAL")),
              QStringLiteral("110"));
    // CURRVAL is the session's own.
    auto other = connect();
    // The sequence already stands at 110, yet a session that has taken nothing has no current
    // value.
    EXPECT_TRUE(matches(run(*other, QStringLiteral("SELECT KORVA_MAT.SQ_MOV.CURRVAL FROM DUAL")),
                        "ORA-08002"));
    // The counter itself is shared, so the second session goes on from 110 to 120.
    EXPECT_EQ(run(*other, QStringLiteral("SELECT KORVA_MAT.SQ_MOV.NEXTVAL FROM DUAL")),
              QStringLiteral("120"));
    // Still 110: the other session's 120 must not leak into this one's CURRVAL.
    EXPECT_EQ(run(QStringLiteral("SELECT KORVA_MAT.SQ_MOV.CURRVAL FROM DUAL")),
              QStringLiteral("110"));
    // Names are unique among a schema's objects.
    EXPECT_TRUE(matches(run(QStringLiteral("CREATE SEQUENCE KORVA_MAT.SQ_MOV")),
                        "ORA-00955: name is already used by an existing object"));
    // MOV is a table, so the clash is checked across kinds of objects, not just between two
    // sequences.
    EXPECT_TRUE(matches(run(QStringLiteral("CREATE SEQUENCE KORVA_MAT.MOV")), "ORA-00955"));
    EXPECT_EQ(run(QStringLiteral("DROP SEQUENCE KORVA_MAT.SQ_MOV")), QStringLiteral("changed 0"));
    // This session held 110 as its current value until the drop. CURRVAL must now report the
    // missing sequence, not the remembered number, and not ORA-08002 either.
    for (const char* sql :
         {"SELECT KORVA_MAT.SQ_MOV.NEXTVAL FROM DUAL", "SELECT KORVA_MAT.SQ_MOV.CURRVAL FROM DUAL",
          "SELECT KORVA_MAT.NAO_HA.NEXTVAL FROM DUAL"})
        EXPECT_TRUE(matches(run(QString::fromUtf8(sql)), "ORA-02289: sequence does not exist"))
            << sql;
    EXPECT_TRUE(matches(run(QStringLiteral("DROP SEQUENCE KORVA_MAT.SQ_MOV")), "ORA-02289"));
}

// Both sessions write the same key, so only the separation of their rows can keep the sums apart;
// a shared table would give 30 in both.
TEST_P(Sessions, PrivateTablesKeepEachSessionsRows) {
    auto other = connect();
    // The value 10 also serves the sub-select further down, where 10 / 10 gives warehouse code 1.
    run(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 10)"));
    run(*other, QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 20)"));
    EXPECT_EQ(run(QStringLiteral("SELECT SUM(NUMERO) FROM KORVA.CLAUSULA_IN")),
              QStringLiteral("10"));
    EXPECT_EQ(run(*other, QStringLiteral("SELECT SUM(NUMERO) FROM KORVA.CLAUSULA_IN")),
              QStringLiteral("20"));
    // As the module reads its IN-lists: a sub-select on the key.
    EXPECT_EQ(run(QStringLiteral("SELECT NOME FROM KORVA_MAT.ALMOXARIFADO WHERE "
                                 "CODIGO_ALMOXARIFADO IN (SELECT NUMERO / 10 FROM "
                                 "KORVA.CLAUSULA_IN WHERE CHAVE = 1)")),
              QStringLiteral("Central"));
    // Oracle's default for a temporary table is to delete its rows at commit. This statement
    // leaves the clause out, and the reply must name the one that keeps them.
    EXPECT_TRUE(run(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE KORVA.X (A NUMBER)"))
                    .contains(QStringLiteral("ON COMMIT PRESERVE ROWS")));
}

TEST_P(Sessions, ViewsAndIndexesAreEveryonesAndReplaceable) {
    // Order matters: the second statement replaces the view the first one made and adds AGORA as
    // its last column. The index can only be built while the IDs in MOV are distinct.
    for (const char* sql :
         {"CREATE OR REPLACE VIEW KORVA_MAT.V_MOV AS SELECT C.ID, O.DESCRICAO FROM KORVA_MAT.MOV "
          "C, KORVA_GER.OBJETO_CUSTO O WHERE C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO(+)",
          "CREATE OR REPLACE VIEW KORVA_MAT.V_MOV AS SELECT C.ID, O.DESCRICAO, SYSDATE AGORA FROM "
          "KORVA_MAT.MOV C, KORVA_GER.OBJETO_CUSTO O WHERE C.CODIGO_OBJETO_CUSTO = "
          "O.CODIGO_OBJETO_CUSTO(+)",
          "CREATE UNIQUE INDEX KORVA_MAT.UK_MOV ON KORVA_MAT.MOV (ID)"})
        EXPECT_EQ(run(QString::fromUtf8(sql)), QStringLiteral("changed 0")) << sql;
    // COUNT(AGORA) can only work on the replaced view. The outer join keeps movements that have no
    // matching cost object.
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*), COUNT(AGORA) FROM KORVA_MAT.V_MOV")),
              QStringLiteral("4|4"));
    // ID 1 is already in the table, and the message must carry the index's name with its schema.
    EXPECT_TRUE(matches(run(QStringLiteral("INSERT INTO KORVA_MAT.MOV (ID) VALUES (1)")),
                        "ORA-00001: unique constraint (KORVA_MAT.UK_MOV) violated"));
    auto other = connect();
    EXPECT_EQ(run(*other, QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.V_MOV")),
              QStringLiteral("4"));
}

TEST_P(Sessions, NlsSettingsAreTheSessionsOwn) {
    // The first character is the decimal sign, the second the group separator.
    run(QStringLiteral("ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.'"));
    run(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD'"));
    EXPECT_EQ(run(QStringLiteral("SELECT TO_NUMBER('1234,5') FROM DUAL")),
              QStringLiteral("1234.5"));
    // Without a format model Oracle takes no group separators.
    EXPECT_TRUE(matches(run(QStringLiteral("SELECT TO_NUMBER('1.234,5') FROM DUAL")),
                        "ORA-01722: invalid number"));
    // TO_CHAR without a format model falls back on the session's NLS_DATE_FORMAT.
    EXPECT_EQ(run(QStringLiteral("SELECT TO_CHAR(EMISSAO) FROM KORVA_MAT.NOTA WHERE NUMERO = 2")),
              QStringLiteral("2024-02-29"));
    auto other = connect();
    EXPECT_EQ(run(*other, QStringLiteral("SELECT TO_NUMBER('1234.5') FROM DUAL")),
              QStringLiteral("1234.5"))
        << "another session keeps its own settings";

    // Texts written into NUMBER and DATE columns convert under the session's settings.
    run(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'"));
    const QString insert = QStringLiteral(
        "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )");
    // The comma setting from the start of the test still holds; only the date format has changed
    // since.
    EXPECT_EQ(run(insert, {bind("CHAVE", 1), bind("DADOS", "12,5")}), QStringLiteral("changed 1"));
    EXPECT_EQ(run(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( "
                                 ":CHAVE , :DADOS )"),
                  {bind("CHAVE", 1), bind("DADOS", "31/01/2024")}),
              QStringLiteral("changed 1"));
    // The results are fetched as values, not as texts, so they show a decimal point and the full
    // date whatever the session's settings. Each aggregate skips the row where its column is NULL.
    EXPECT_EQ(run(QStringLiteral("SELECT SUM(NUMERO), MAX(DATA) FROM KORVA.CLAUSULA_IN")),
              QStringLiteral("12.5|2024-01-31 00:00:00"));
    // The refused row is not stored, which is why the DELETE below finds two rows and not three.
    EXPECT_TRUE(matches(run(insert, {bind("CHAVE", 1), bind("DADOS", "12.5")}),
                        "ORA-01722: invalid number"));
    // DELETE without FROM.
    EXPECT_EQ(
        run(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"), {bind("Chave", 1)}),
        QStringLiteral("changed 2"));
}

TEST_P(Sessions, ABlockIsAllOrNothing) {
    EXPECT_TRUE(matches(run(QStringLiteral("BEGIN INSERT INTO KORVA.CLAUSULA_IN (CHAVE) VALUES "
                                           "(9); INSERT INTO KORVA.CLAUSULA_IN (CHAVE) VALUES (1 "
                                           "/ 0); END;")),
                        "ORA-01476"));
    // The first INSERT had succeeded before the division by zero, so a count of 0 shows that it
    // was undone with the rest.
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN")), QStringLiteral("0"));
    run(QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN (CHAVE) VALUES (2)"));
    // The block adds (2, 1) and then deletes the earlier row with key 2, whose NUMERO is NULL. One
    // bind value serves both uses of :k, and 2|1 is what remains.
    run(QStringLiteral("BEGIN INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:k, 1); "
                       "DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :k AND NUMERO IS NULL;END;"),
        {bind("k", 2)});
    EXPECT_EQ(run(QStringLiteral("SELECT CHAVE, NUMERO FROM KORVA.CLAUSULA_IN")),
              QStringLiteral("2|1"));
}

KORVA_ON_BOTH_ENGINES(Sessions);

} // namespace
} // namespace korva::test::dialect
