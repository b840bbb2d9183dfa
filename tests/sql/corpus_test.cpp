// Every statement the suite sends parses, and prints back to text that parses to the same tree.
#include "suitedb/sql/parser.h"
#include "suitedb/sql/printer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace korva::suitedb::sql;

// Statements of a file, each ended by a line holding only "/".
std::vector<QString> statementsOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<QString> out;
    QString current;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line == QLatin1String("/")) {
            out.push_back(current);
            current.clear();
        } else {
            current += (current.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        }
    }
    return out;
}

QString printed(const QString& sql) {
    return toOracleText(*parseStatement(sql), Secrets::Show);
}

TEST(SuiteStatements, ParseAndRoundTrip) {
    const auto statements =
        statementsOf(QStringLiteral(KORVA_TEST_SOURCE_DIR "/statements.sql"));
    ASSERT_GT(statements.size(), 100u);
    for (const QString& sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        try {
            const QString once = printed(sql);
            EXPECT_EQ(printed(once).toStdString(), once.toStdString());
        } catch (const ParseError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

} // namespace
