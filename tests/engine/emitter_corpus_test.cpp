// Every statement the suite sends, and every input the fuzzer found, translates or is refused
// with a server error.
#include "tests/engine/emitter_check.h"
#include "tests/sql/round_trip_check.h"

#include <QDir>
#include <gtest/gtest.h>

namespace korva::suitedb::test {
namespace {

TEST(EmitterCorpus, SuiteStatementsAndFuzzFindingsTranslateOrAreRefused) {
    const QString sqlTests = QStringLiteral(KORVA_TEST_SOURCE_DIR "/../sql");
    const auto statements = sql::check::statementsOf(sqlTests + QStringLiteral("/statements.sql"));
    ASSERT_GT(statements.size(), 100u);
    for (const QString& s : statements)
        EXPECT_EQ(emitterFault(s).toStdString(), "") << s.toStdString();
    const QDir findings(sqlTests + QStringLiteral("/fuzz_findings"));
    for (const QString& name : findings.entryList(QDir::Files)) {
        QFile f(findings.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(emitterFault(QString::fromUtf8(f.readAll())).toStdString(), "")
            << name.toStdString();
    }
}

} // namespace
} // namespace korva::suitedb::test
