// Every statement the suite sends parses and prints back to text that parses to the same tree;
// the inputs the fuzzer found keep the parser's invariant.
#include "tests/sql/round_trip_check.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace korva::suitedb::sql;

TEST(SuiteStatements, ParseAndRoundTrip) {
    const auto statements =
        check::statementsOf(QStringLiteral(KORVA_TEST_SOURCE_DIR "/statements.sql"));
    ASSERT_GT(statements.size(), 100u);
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        try {
            parseStatement(sql);
        } catch (const ParseError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(check::roundTripFault(sql).toStdString(), "");
    }
}

// Each file is one input, kept as the fuzzer wrote it (any bytes).
TEST(FuzzFindings, KeepTheInvariant) {
    const QDir dir(QStringLiteral(KORVA_TEST_SOURCE_DIR "/fuzz_findings"));
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(check::roundTripFault(QString::fromUtf8(bytes)).toStdString(), "")
            << name.toStdString();
    }
}

} // namespace
