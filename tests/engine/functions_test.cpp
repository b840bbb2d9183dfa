// The engine's LISTAGG function called natively: its key directions, NULL placement, sliding
// frames and refusals. (Oracle's functions through SQL are tested on both engines in
// tests/dialect.)
#include "tests/engine/engine_fixture.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace korva::suitedb::test {
namespace {

using rtl::Variant;

// One database and session for every case: the functions only read.
class FunctionsTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const QString path = dir_->filePath(QStringLiteral("functions.db"));
        createDatabase(path);
        session_ = ServerSession::openAsOwner(path).release();
    }
    static void TearDownTestSuite() {
        delete session_;
        delete dir_;
        session_ = nullptr;
        dir_ = nullptr;
    }

protected:
    // The suite's session: Brazilian Portuguese, ',' decimals, a fixed clock.
    void SetUp() override {
        NlsSettings nls;
        nls.decimalSeparator = u',';
        nls.groupSeparator = u'.';
        nls.dateFormat = QStringLiteral("DD/MM/YYYY");
        nls.dateLanguage = QStringLiteral("BRAZILIAN PORTUGUESE");
        nls.currency = QStringLiteral("R$");
        session_->setNls(nls);
        session_->setClockFixed(rtl::DateTime::fromParts(2024, 5, 15, 10, 30, 0));
    }

    // The value of a native SELECT's single column as text: "NULL", dates in the storage form,
    // numbers with up to 15 significant digits, or "ORA-nnnnn" when it fails.
    static QString valueOf(const QString& sql, const std::vector<data::BoundParam>& binds = {}) {
        try {
            const auto rs = session_->executeNative(sql, binds);
            if (rs.rows.empty())
                return QStringLiteral("no row");
            const Variant& v = rs.rows.front().front();
            if (v.isNull())
                return QStringLiteral("NULL");
            if (v.type() == rtl::VarType::Date) {
                const rtl::DateTime d = v.toDateTime();
                return d.date().toString(Qt::ISODate) + u' ' + d.time().toString(Qt::ISODate);
            }
            if (v.isNumeric())
                return QString::number(v.toDouble(), 'g', 15);
            return v.toString();
        } catch (const ServerError& e) {
            return e.message().left(9);
        }
    }

    static inline QTemporaryDir* dir_ = nullptr;
    static inline ServerSession* session_ = nullptr;
};

// LISTAGG over a small table: keys in both directions with Oracle's NULL placement.
class ListaggTest : public FunctionsTest,
                    public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    static void SetUpTestSuite() {
        FunctionsTest::SetUpTestSuite();
        session_->executeNative(
            QStringLiteral("CREATE TABLE ITENS (G INTEGER, V TEXT, A INTEGER, B TEXT, N REAL)"));
        session_->executeNative(QStringLiteral(
            "INSERT INTO ITENS VALUES (1, 'c', 2, 'x', 1.5), (1, 'a', NULL, 'y', NULL), "
            "(1, 'b', 1, 'y', 2), (1, 'd', 2, NULL, NULL), (1, NULL, 0, 'z', NULL), "
            "(2, 'e', 1, NULL, NULL)"));
    }
};

TEST_P(ListaggTest, OrdersAndJoins) {
    EXPECT_EQ(valueOf(QString::fromUtf8(GetParam().first)), QString::fromUtf8(GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(
    Listagg, ListaggTest,
    ::testing::Values(
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'AL', A) FROM ITENS WHERE G = 1", "b,c,d,a"},
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'DF', A) FROM ITENS WHERE G = 1", "a,c,d,b"},
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'DLAF', A, B) FROM ITENS WHERE G = 1", "d,c,b,a"},
        std::pair{"SELECT KORVA_LISTAGG(V, NULL, 'AL', V) FROM ITENS", "abcde"},
        std::pair{"SELECT KORVA_LISTAGG(N, '; ', 'AL', N) FROM ITENS", "1,5; 2"},
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'AL', V) FROM ITENS WHERE G = 3", "NULL"},
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'AL', V) FROM ITENS WHERE V IS NULL", "NULL"},
        std::pair{"SELECT group_concat(L, '|') FROM (SELECT KORVA_LISTAGG(V, '+', 'AL', V) L "
                  "FROM ITENS GROUP BY G ORDER BY G)",
                  "a+b+c+d|e"},
        // As an analytic function: the whole partition, and a frame that slides.
        std::pair{"SELECT group_concat(L, '|') FROM (SELECT KORVA_LISTAGG(V, ',', 'AL', V) "
                  "OVER (PARTITION BY G) L FROM ITENS ORDER BY G, V)",
                  "a,b,c,d|a,b,c,d|a,b,c,d|a,b,c,d|a,b,c,d|e"},
        std::pair{"SELECT group_concat(IFNULL(L, '-'), '|') FROM (SELECT KORVA_LISTAGG(V, ',', "
                  "'DL', A) OVER (ORDER BY ROWID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) L "
                  "FROM ITENS ORDER BY ROWID)",
                  "c|c,a|b,a|d,b|d|e"},
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'XL', V) FROM ITENS", "ORA-00909"},
        std::pair{"SELECT KORVA_LISTAGG(V, ',', 'AL') FROM ITENS", "ORA-00909"}));

// KORVA_KEEP(function, directions, value, key...): the rows of the first rank in that order.
INSTANTIATE_TEST_SUITE_P(
    Keep, ListaggTest,
    ::testing::Values(
        std::pair{"SELECT KORVA_KEEP('MAX', 'DL', V, A) FROM ITENS WHERE G = 1", "d"},
        std::pair{"SELECT KORVA_KEEP('MIN', 'DL', V, A) FROM ITENS WHERE G = 1", "c"},
        std::pair{"SELECT KORVA_KEEP('COUNT*', 'AF', NULL, A) FROM ITENS WHERE G = 1", "1"},
        std::pair{"SELECT KORVA_KEEP('COUNT', 'ALAL', V, B, A) FROM ITENS WHERE G = 1", "1"},
        std::pair{"SELECT KORVA_KEEP('MAX', 'AL', V, A) FROM ITENS WHERE G = 3", "NULL"},
        std::pair{"SELECT KORVA_KEEP('MAX', 'AL', V) FROM ITENS", "ORA-00909"},
        std::pair{"SELECT KORVA_KEEP('MAX', 'XL', V, A) FROM ITENS", "ORA-00909"}));

} // namespace
} // namespace korva::suitedb::test
