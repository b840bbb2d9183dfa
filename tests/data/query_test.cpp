// The query object: fields, navigation, binds and cached updates.
#include "tests/data/data_fixture.h"

#include "platform/data/database_error.h"

#include <functional>

namespace korva::data::test {
namespace {

// Runs queries against the fixture's tables and checks what the query object shows of them: typed
// fields, movement, binds, local edits and rows read one at a time. The database and the query
// meet only through the name both are given in SetUp, and opening the query is enough to reach the
// data. A forward-only fixture builds on this one and sets its mode and statement before a test
// opens the query.
class QueryTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        db_.setDatabaseName(QStringLiteral("Data_Base"));
        db_.setParams(loginParams());
        q_.setDatabaseName(QStringLiteral("Data_Base"));
    }
    Database db_;
    Query q_;
};

TEST_F(QueryTest, FieldsByNameAndPositionWithTheirTypes) {
    q_.setSql(
        {QStringLiteral("select CODIGO_EMPRESA, RAZAO_SOCIAL NOME, FUNDACAO"),
         QStringLiteral("  from KORVA_FIS.EMPRESA WHERE Codigo_Empresa <= :empresa order by 1")});
    // The bind is a double compared with a code column, and its name matches :empresa in another
    // case.
    q_.paramByName(QStringLiteral("EMPRESA")).setAsFloat(3);
    q_.open();
    ASSERT_EQ(q_.recordCount(), 3);
    EXPECT_EQ(q_.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Korva Indústria"));
    EXPECT_EQ(q_.field(0).dataType(), FieldType::Float);
    EXPECT_EQ(q_.field(1).dataType(), FieldType::String);
    EXPECT_EQ(q_.field(2).dataType(), FieldType::DateTime);
    EXPECT_EQ(q_.field(2).asDateTime(), rtl::DateTime::fromDate(2001, 2, 3));
    EXPECT_THROW(q_.fieldByName(QStringLiteral("NAO_HA")), DatabaseError);
    QStringList names;
    for (q_.first(); !q_.eof(); q_.next())
        names.push_back(q_.fieldByName(QStringLiteral("NOME")).isNull()
                            ? QStringLiteral("<null>")
                            : q_.fieldByName(QStringLiteral("NOME")).asString());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Korva Indústria"), QStringLiteral("Beta Ltda"),
                                  QStringLiteral("<null>")}));
    // The loop ran off the end, yet the record number stays on the last row, 3, and does not
    // become 4.
    EXPECT_EQ(q_.recNo(), 3);
}

TEST_F(QueryTest, AnEmptyResultIsAtItsEnd) {
    q_.setSql({QStringLiteral("select RAZAO_SOCIAL from KORVA_FIS.EMPRESA where 1 = 0")});
    q_.open();
    EXPECT_TRUE(q_.eof());
    EXPECT_EQ(q_.recordCount(), 0);
    // No row is current here, but the column is still known, so its field reads as null and does
    // not throw.
    EXPECT_TRUE(q_.field(0).isNull());
}

TEST_F(QueryTest, UnboundParametersAndNonQueriesAreRefused) {
    q_.setSql({QStringLiteral("select 1 from dual where 1 = :x")});
    EXPECT_THROW(q_.open(), DatabaseError);
    q_.setSql({QStringLiteral("DELETE KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 99")});
    EXPECT_THROW(q_.open(), DatabaseError);
    // The DELETE that open refused runs through execSql; no company has code 99, so it changes 0
    // rows.
    q_.execSql();
    EXPECT_EQ(q_.rowsAffected(), 0);
}

TEST_F(QueryTest, CachedUpdatesStayLocal) {
    q_.setSql({QStringLiteral("select 0 SEL, CODIGO_EMPRESA from KORVA_FIS.EMPRESA order by 2")});
    q_.open();
    EXPECT_THROW(q_.edit(), DatabaseError); // not in cached-update mode
    q_.close();
    q_.setCachedUpdates(true);
    q_.open();
    q_.next();
    // A field takes a value only between edit and post. SEL is a constant of the select list, so
    // the mark has no table column behind it.
    q_.edit();
    q_.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
    q_.post();
    // Summing SEL over all the rows shows that the edit reached one row and no other.
    int marked = 0;
    for (q_.first(); !q_.eof(); q_.next())
        marked += q_.fieldByName(QStringLiteral("SEL")).asInteger();
    EXPECT_EQ(marked, 1);
    // Positions count from 1: open stands on row 1 and the single next led to row 2, the one
    // marked.
    q_.moveTo(2);
    EXPECT_EQ(q_.fieldByName(QStringLiteral("SEL")).asInteger(), 1);
    // Reopening reads the server again: the mark is gone.
    q_.close();
    q_.open();
    q_.moveTo(2);
    EXPECT_EQ(q_.fieldByName(QStringLiteral("SEL")).asInteger(), 0);
    // Without edit state a field cannot change.
    EXPECT_THROW(q_.field(0).setAsInteger(1), DatabaseError);
}

// Forward-only: rows come one at a time, the statement runs again from the start, and nothing
// that needs the rows held is allowed.
class ForwardQueryTest : public QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        q_.setForwardOnly(true);
        q_.setSql({QStringLiteral("select CODIGO_EMPRESA, RAZAO_SOCIAL, FUNDACAO, FUNDACAO + 1 "
                                  "DIA_SEGUINTE from KORVA_FIS.EMPRESA order by 1")});
    }
    // Starts with first, so a walk on a query that has already moved on makes it run its statement
    // again.
    std::vector<double> walk() {
        std::vector<double> codes;
        for (q_.first(); !q_.eof(); q_.next())
            codes.push_back(q_.field(0).asFloat());
        return codes;
    }
};

TEST_F(ForwardQueryTest, RowsAreReadAsTheQueryMovesAndAgainFromTheStart) {
    q_.open();
    // In this mode the count is of the rows read so far: 1 after open, 3 once a walk has reached
    // the end.
    EXPECT_EQ(q_.recordCount(), 1) << "only the first row read";
    EXPECT_EQ(q_.field(2).dataType(), FieldType::DateTime);
    EXPECT_EQ(q_.field(3).dataType(), FieldType::DateTime) << "typed by the rows read ahead";
    EXPECT_EQ(q_.field(3).asDateTime(), rtl::DateTime::fromDate(2001, 2, 4));
    EXPECT_EQ(walk(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(q_.recordCount(), 3);
    // The row index counts from 0 over the whole result, so row 2 is the third and last one read.
    EXPECT_EQ(q_.value(2, 0).toDouble(), 3) << "the current row";
    EXPECT_TRUE(q_.value(0, 0).isNull()) << "an earlier row is gone";
    // Going back to the start runs the statement again and sees what changed meanwhile.
    Query insert;
    insert.setDatabaseName(QStringLiteral("Data_Base"));
    insert.addSql(QStringLiteral("INSERT INTO KORVA_FIS.EMPRESA VALUES (4, 'Nova', NULL)"));
    insert.execSql();
    // The fourth code shows that the rows came from a new run of the statement and not from rows
    // kept by the first walk.
    EXPECT_EQ(walk(), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(ForwardQueryTest, WhatNeedsTheRowsHeldIsRefused) {
    q_.open();
    q_.next();
    // Each operation starts from the second row, so prior and moveTo(1) both ask for a row already
    // passed.
    const std::function<void()> refused[] = {[&] { q_.prior(); }, [&] { q_.last(); },
                                             [&] { q_.moveTo(1); },
                                             [&] {
                                                 // This entry stands last because it changes the
                                                 // query's mode, which would otherwise carry over
                                                 // into the other checks.
                                                 q_.setCachedUpdates(true);
                                                 q_.edit();
                                             }};
    for (const auto& operation : refused)
        EXPECT_THROW(operation(), DatabaseError);
    q_.setSql({QStringLiteral("select 1 from KORVA_FIS.EMPRESA where 1 = 0")});
    q_.open();
    EXPECT_TRUE(q_.eof());
    EXPECT_EQ(q_.recordCount(), 0);
}

// A cursor left open holds the statement, not the connection: the query closes with it.
TEST_F(ForwardQueryTest, ClosingTheDatabaseReleasesTheCursor) {
    q_.open();
    // The query opens again afterwards with no call that opens db_ in between.
    db_.close();
    EXPECT_FALSE(q_.active());
    q_.open();
    EXPECT_EQ(walk(), (std::vector<double>{1, 2, 3}));
}

} // namespace
} // namespace korva::data::test
