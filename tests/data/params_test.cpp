// Parameters parsed from statement texts, and the parameter-list lookup.
#include "tests/data/data_fixture.h"

#include "platform/data/database_error.h"
#include "platform/data/driver.h"
#include "platform/data/params.h"

namespace korva::data::test {
namespace {

// Checks which parameter names a statement text yields and how values are found by name, in both
// cases without regard to letter case. A table of texts goes through parseParamNames, a list of
// NAME=value entries through paramValue, and a Query shows what becomes of bound values when its
// statement changes. No statement is run here.
TEST(ParamParsing, FindsEachNamedParameterOnce) {
    const struct {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"select * from t where a = :A and b = :b and c = :a",
         {QStringLiteral("A"), QStringLiteral("b")}},
        {"DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave", {QStringLiteral("Chave")}},
        {"select ':x' \"y:z\" -- :c\n /* :d */ from t where e = :e", {QStringLiteral("e")}},
        {"select 'it''s :no' from t where k = :1 or k = :2 or k = :1",
         {QStringLiteral("1"), QStringLiteral("2")}},
        {"select a::b, x := :c from t", {QStringLiteral("c")}},
        {"SELECT SYSDATE \"Data\" FROM DUAL", {}},
        // A password follows IDENTIFIED BY as written: its ':' starts no parameter.
        {"SET ROLE KORVA_USER IDENTIFIED BY pw:papel", {}},
        {"alter user :u identified\n by a:b", {QStringLiteral("u")}},
        {"select identified_by from t where a = :a", {QStringLiteral("a")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseParamNames(QString::fromUtf8(c.sql)), c.names) << c.sql;
}

TEST(ParamList, LooksNamesUpWithoutCaseFirstMatchWins) {
    // The two company entries differ only in case and hold 7 and 9, so the 7 proves that the first
    // match wins. 'sem igual' has no '=' and counts as absent, while 'VAZIO=' is found with an
    // empty value.
    const QStringList params{QStringLiteral("LANGUAGE=3"), QStringLiteral("sem igual"),
                             QStringLiteral("default company=7"),
                             QStringLiteral("DEFAULT COMPANY=9"), QStringLiteral("VAZIO=")};
    bool found = false;
    EXPECT_EQ(paramValue(params, QStringLiteral("DEFAULT COMPANY"), &found), QStringLiteral("7"));
    EXPECT_TRUE(found);
    EXPECT_EQ(paramValue(params, QStringLiteral("vazio"), &found), QString());
    EXPECT_TRUE(found);
    EXPECT_EQ(paramValue(params, QStringLiteral("sem igual"), &found), QString());
    EXPECT_FALSE(found);
}

TEST(ParamList, ValuesSurviveAStatementChangeForNamesThatStay) {
    Query q;
    q.setSql({QStringLiteral("select * from t where a = :A and b = :B")});
    q.paramByName(QStringLiteral("a")).setAsInteger(5);
    q.paramByName(QStringLiteral("B")).setAsString(QStringLiteral("x"));
    // The name a stays, in another case, and keeps its 5. B goes together with its value, so
    // asking for it throws, and C arrives unbound.
    q.setSql({QStringLiteral("select * from t where a = :a and c = :C")});
    ASSERT_EQ(q.params().count(), 2);
    EXPECT_TRUE(q.paramByName(QStringLiteral("A")).isBound());
    EXPECT_EQ(q.paramByName(QStringLiteral("A")).value().toInt64(), 5);
    EXPECT_FALSE(q.paramByName(QStringLiteral("C")).isBound());
    EXPECT_THROW(q.paramByName(QStringLiteral("B")), DatabaseError);
}

} // namespace
} // namespace korva::data::test
