// Session-private tables seen from two server sessions of one database at once.
#include "tests/suitedb/suite_fixture.h"

#include "report_movement/movement_statements.h"

namespace korva::suitedb::test {
namespace {

using rtl::Variant;

// Opens two sessions on one database and checks that rows written to KORVA.CLAUSULA_IN and
// korva.korva_session stay with the session that wrote them. The tests let both sessions use the
// same user and the same keys, so the session is the one thing that can keep their rows apart.
// They read, delete and run the movement report on one side, then look at the other side for
// leaks, and finally check that the rows are gone once their session has ended.
class SessionPrivateTest : public SuiteFixture {
protected:
    // The group goes in as text under the fixed key 1, so lists of different sessions collide on
    // CHAVE unless the server separates them.
    static void addGroup(ServerSession& s, int grupo) {
        s.execute(
            QStringLiteral(
                "INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
            {{"CHAVE", Variant::fromInteger(1)},
             {"DADOS", Variant::fromUString(QString::number(grupo))}});
    }
    // A table name cannot be a bind variable, so it is put into the statement text.
    static double count(ServerSession& s, const char* table) {
        return scalar(s, QStringLiteral("SELECT COUNT(*) N FROM %1").arg(QLatin1String(table)));
    }
};

TEST_F(SessionPrivateTest, InListsAreNeitherReadNorDeletedByAnotherSession) {
    auto a = openAs(QStringLiteral("demo"));
    auto b = openAs(QStringLiteral("demo")); // the same user twice: still two sessions
    addGroup(*a, 12);
    addGroup(*a, 21);
    addGroup(*b, 11);
    EXPECT_EQ(count(*a, "KORVA.CLAUSULA_IN"), 2);
    EXPECT_EQ(count(*b, "KORVA.CLAUSULA_IN"), 1);

    // The key matches the rows of both sessions, yet just b's own row may go.
    b->execute(QStringLiteral("DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"),
               {{"Chave", Variant::fromInteger(1)}});
    EXPECT_EQ(count(*b, "KORVA.CLAUSULA_IN"), 0);
    EXPECT_EQ(count(*a, "KORVA.CLAUSULA_IN"), 2);

    // The report of session a filters by a's own groups while b holds another list.
    addGroup(*b, 11);
    const auto rows =
        a->execute(korva::movementReportStatement(), {{"FAMILIA", Variant::fromInteger(0)},
                                                     {"ALMOXARIFADO", Variant::fromInteger(0)},
                                                     {"MATERIAL", Variant::fromInteger(0)},
                                                     {"OPERACAO", Variant::fromUString("T")},
                                                     {"DATA_INICIAL", date(2024, 3, 1)},
                                                     {"DATA_FINAL", date(2024, 3, 31)},
                                                     {"TODOS_GRUPOS", Variant::fromInteger(0)}})
            .rows;
    // Stops on a wrong count, so the loop below cannot pass merely because there are no rows.
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& row : rows)
        EXPECT_NE(row[1].toInt64(), 100) << "a material of b's group reached a's report";
}

TEST_F(SessionPrivateTest, SessionParametersBelongToTheirSession) {
    auto host = openAs(QStringLiteral("demo"));
    auto other = openAs(QStringLiteral("demo"));
    host->execute(QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES "
                                 "('*BDE*LANGUAGE', '3', 1)"));
    other->execute(QStringLiteral("INSERT INTO korva.korva_session (name, c_value, n_value) VALUES "
                                  "('*BDE*LANGUAGE', '2', 1)"));

    // In LIKE the asterisks are plain characters and just the percent sign is a wildcard.
    const auto mine =
        host
            ->execute(QStringLiteral(
                "select * from korva.korva_session where name like '*BDE*%' order by n_value"))
            .rows;
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0][1].toString(), QStringLiteral("3"));
    // The pattern fits the host's row too, which must survive.
    other->execute(QStringLiteral("delete korva.korva_session where name like '*BDE*%'"));
    EXPECT_EQ(count(*host, "korva.korva_session"), 1);
    EXPECT_EQ(count(*other, "korva.korva_session"), 0);
}

TEST_F(SessionPrivateTest, RowsEndWithTheSession) {
    {
        auto a = openAs(QStringLiteral("demo"));
        addGroup(*a, 12);
    }
    // Opened after the block has let go of the first session, and as the same user, so rows kept
    // per user would show up here.
    auto again = openAs(QStringLiteral("demo"));
    EXPECT_EQ(count(*again, "KORVA.CLAUSULA_IN"), 0);
}

} // namespace
} // namespace korva::suitedb::test
