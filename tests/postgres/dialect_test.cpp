// The Oracle dialect run on PostgreSQL: values, NULL rules, dates, joins, blocks, private tables.
#include "tests/postgres/pg_fixture.h"

#include "suitedb/postgres/pg_error.h"

namespace korva::test {
namespace {

using namespace suitedb::postgres;

// Runs Oracle-style SQL against a PostgreSQL server and compares the answers with what Oracle
// would give. The fixture builds two small tables in the K_MAT schema before each test and drops
// the schema afterwards. Statements in the Oracle dialect go through execute or executeScript,
// while executeNative takes PostgreSQL's own SQL. Most checks reduce a result to one piece of
// text; those about sessions open a second connection to compare with.
class DialectTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Key 1 has two rows in b, key 2 has one, and key 3 has none as well as a null name and
        // date. The join and null-order tests depend on exactly these rows.
        db->executeScript(QStringLiteral(
            "create table k_mat.a (k number(4), nome varchar2(20), d date);"
            "create table k_mat.b (k number(4), tipo char(1), v number(15,4));"
            "insert into k_mat.a values (1, 'um', to_date('31/01/2024 10:30:00', 'DD/MM/YYYY "
            "HH24:MI:SS'));"
            "insert into k_mat.a values (2, 'dois', to_date('29/02/2024', 'DD/MM/YYYY'));"
            "insert into k_mat.a values (3, null, null);"
            "insert into k_mat.b values (1, 'S', 0.1);"
            "insert into k_mat.b values (1, 'E', 0.2);"
            "insert into k_mat.b values (2, 'E', 0.145);"));
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when db may be unset. Native SQL needs the
        // quoted capitals, because PostgreSQL would fold a bare name to small letters.
        if (db)
            db->executeNative(QStringLiteral("DROP SCHEMA IF EXISTS \"K_MAT\" CASCADE"));
    }
    // Gives a single value as text. Any other shape becomes a marker such as "<3 rows>", so a
    // comparison fails with a readable message instead of an index out of range.
    QString one(const QString& sql, const std::vector<data::BoundParam>& binds = {}) {
        const auto r = db->execute(sql, binds);
        if (r.rows.size() != 1 || r.rows[0].size() != 1)
            return QStringLiteral("<%1 rows>").arg(r.rows.size());
        const rtl::Variant& v = r.rows[0][0];
        if (v.isNull())
            return QStringLiteral("NULL");
        if (v.type() == rtl::VarType::Date)
            return v.toDateTime().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
        if (v.type() == rtl::VarType::Double)
            return QString::number(v.toDouble(), 'g', 15);
        return v.toString();
    }
};

TEST_F(DialectTest, OuterJoinKeepsRowsWithoutMatch) {
    // The (+) on tipo makes the filter part of the join. Key 1 matches its 'E' row with 0.2, key 2
    // gives 0.145, and key 3 stays with a null. As a plain filter it would remove key 3.
    const auto r =
        db->execute(QStringLiteral("select a.k, b.v from k_mat.a a, k_mat.b b where a.k = b.k(+) "
                                   "and b.tipo(+) = 'E' order by a.k"),
                    {});
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0][1].toDouble(), 0.2);
    EXPECT_EQ(r.rows[1][1].toDouble(), 0.145);
    EXPECT_TRUE(r.rows[2][1].isNull());
}

TEST_F(DialectTest, NullsOrderAsOracle) {
    // Nulls appear as "-", so their place in the joined list is visible: last when ascending,
    // first when descending, unless the statement says otherwise.
    auto order = [&](const char* direction) {
        QStringList out;
        for (const auto& row :
             db->execute(QStringLiteral("select nome from k_mat.a order by nome ") +
                             QLatin1String(direction),
                         {})
                 .rows)
            out.push_back(row[0].isNull() ? QStringLiteral("-") : row[0].toString());
        return out.join(u',');
    };
    EXPECT_EQ(order("asc"), QStringLiteral("dois,um,-"));
    EXPECT_EQ(order("desc"), QStringLiteral("-,um,dois"));
    EXPECT_EQ(order("asc nulls first"), QStringLiteral("-,dois,um"));
}

TEST_F(DialectTest, BlockIsAllOrNothing) {
    // The first insert is valid and the second divides by zero. A count of zero for key 9 proves
    // that the first was undone too.
    EXPECT_THROW(db->execute(QStringLiteral("begin insert into k_mat.a (k) values (9); "
                                            "insert into k_mat.a (k) values (1 / 0); end;"),
                             {}),
                 PgError);
    EXPECT_EQ(one(QStringLiteral("select count(*) x from k_mat.a where k = 9")),
              QStringLiteral("0"));
    // One bind value serves both uses of :k. The table has no unique key, so key 2 then occurs
    // twice in a, while its row in b is gone.
    db->execute(QStringLiteral(
                    "begin insert into k_mat.a (k) values (:k); delete k_mat.b where k = :k; end;"),
                {{QStringLiteral("k"), rtl::Variant::fromInteger(2)}});
    EXPECT_EQ(one(QStringLiteral("select count(*) x from k_mat.a where k = 2")),
              QStringLiteral("2"));
    EXPECT_EQ(one(QStringLiteral("select count(*) x from k_mat.b where k = 2")),
              QStringLiteral("0"));
}

TEST_F(DialectTest, SessionPrivateTablesArePrivate) {
    db->execute(
        QStringLiteral("create global temporary table k_mat.lista (chave number, numero number) "
                       "on commit preserve rows"),
        {});
    // The second session opens after the table is created and finds it by name: the definition is
    // shared, the rows are not.
    auto other = connectOwner();
    db->execute(QStringLiteral("insert into k_mat.lista values (1, 10)"), {});
    other->execute(QStringLiteral("insert into k_mat.lista values (1, 20)"), {});
    EXPECT_EQ(one(QStringLiteral("select sum(numero) x from k_mat.lista")), QStringLiteral("10"));
    EXPECT_EQ(other->execute(QStringLiteral("select sum(numero) x from k_mat.lista"), {})
                  .rows[0][0]
                  .toDouble(),
              20.0);
    // A private table also works inside a subquery: 10 / 10 matches key 1. If the other session's
    // 20 leaked in, key 2 would match as well and the count would be 2.
    EXPECT_EQ(one(QStringLiteral("select count(*) x from k_mat.a a where a.k in "
                                 "(select numero / 10 from k_mat.lista)")),
              QStringLiteral("1"));
    // These rows live in the korva_sql schema, outside the one that TearDown drops.
    db->executeNative(QStringLiteral("DELETE FROM korva_sql.temporary_table"));
}

TEST_F(DialectTest, NlsSettingsOfTheSession) {
    // The first character is the decimal sign and the second the group separator, so '1.234,5'
    // reads as 1234.5.
    db->execute(QStringLiteral("alter session set nls_numeric_characters = ',.'"), {});
    db->execute(QStringLiteral("alter session set nls_date_format = 'YYYY-MM-DD'"), {});
    EXPECT_EQ(one(QStringLiteral("select to_number('1.234,5') x from dual")),
              QStringLiteral("1234.5"));
    // Without a format argument, to_char follows the session's date format.
    EXPECT_EQ(one(QStringLiteral("select to_char(d) x from k_mat.a where k = 2")),
              QStringLiteral("2024-02-29"));
    EXPECT_EQ(connectOwner()
                  ->execute(QStringLiteral("select to_char(d) x from k_mat.a where k = 2"), {})
                  .rows[0][0]
                  .toString(),
              QStringLiteral("29/02/2024"))
        << "another session keeps its own settings";
}

} // namespace
} // namespace korva::test
