// The database component's states: attached, detached, own connection; the session's handles.
#include "tests/data/data_fixture.h"

#include "platform/data/database_error.h"
#include "platform/data/driver.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"

namespace korva::data::test {
namespace {

// The module's component, as its data module sets it up, beside a host's own connection.
class DatabaseStates : public DataTest {
protected:
    // The base class goes first, since it registers the driver and creates the file that
    // loginParams points to.
    void SetUp() override {
        DataTest::SetUp();
        host_.setDatabaseName(QStringLiteral("HostDb"));
        host_.setParams(loginParams(QStringLiteral("2")));
        host_.open();
        module_.setDatabaseName(QStringLiteral("Data_Base"));
        module_.setLoginPrompt(false);
        // Runs on each connection that the module opens itself. It finds the database again by
        // name, so its queries use the connection that has just been opened. The role comes first,
        // and if that statement throws, the number format and the company are not set.
        module_.setAfterConnect([this](Database& db) {
            ++afterConnect_;
            Query q;
            q.setDatabaseName(QStringLiteral("Data_Base"));
            q.setSql({QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + rolePassword_});
            q.execSql();
            q.setSql({QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;")});
            q.execSql();
            q.setSql({QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;")});
            // The company is kept as text in the parameter list: "3" becomes 3.0 here and is
            // turned back into an integer by the registered procedure.
            q.paramByName(QStringLiteral("empresa"))
                .setAsFloat(db.paramValue(QStringLiteral("DEFAULT COMPANY")).toDouble());
            q.execSql();
        });
        // The host's session has company 5; the module must see it once attached.
        Query q;
        q.setDatabaseName(QStringLiteral("hostdb"));
        q.setSql({QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(5); END;")});
        q.execSql();
    }

    Database host_;
    // Declared after `host_` and so destroyed before it, which means an attached module goes away
    // while the connection it borrows still exists.
    Database module_;
    int afterConnect_ = 0;
    // Read when the connection opens, not when the callback is set, so a test can change it after
    // SetUp.
    QString rolePassword_ = QStringLiteral("pw-papel");
};

TEST_F(DatabaseStates, AttachingToTheHostHandleSkipsAfterConnect) {
    module_.setHandle(host_.handle());
    EXPECT_TRUE(module_.connected());
    EXPECT_FALSE(module_.ownsConnection());
    EXPECT_EQ(scalar(QStringLiteral("data_base"),
                     QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"))
                  .toDouble(),
              5);
    // The company 5 read above is the one set in the host's session. Running the callback would
    // have replaced it for the host too, as both use one session.
    EXPECT_EQ(afterConnect_, 0);
}

TEST_F(DatabaseStates, ParameterListIsRefusedWhileConnected) {
    module_.setHandle(host_.handle());
    EXPECT_THROW(module_.setParams({QStringLiteral("LANGUAGE=2")}), DatabaseError);
    // A null handle detaches the component, after which the list can be changed again.
    module_.setHandle(nullptr);
    EXPECT_FALSE(module_.connected());
    module_.setParams({QStringLiteral("LANGUAGE=2")});
    EXPECT_EQ(module_.paramValue(QStringLiteral("language")), QStringLiteral("2"));
}

TEST_F(DatabaseStates, DetachingClosesDatasetsButNotTheHostsConnection) {
    module_.setHandle(host_.handle());
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("SELECT CODIGO_EMPRESA FROM KORVA_FIS.EMPRESA")});
    q.open();
    // Closing the component closes the query opened through it but only lets go of the borrowed
    // connection. That the host still reads 5 shows its session was neither ended nor replaced.
    module_.close();
    EXPECT_FALSE(q.active());
    EXPECT_TRUE(host_.connected());
    EXPECT_EQ(scalar(QStringLiteral("HostDb"),
                     QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa from dual"))
                  .toDouble(),
              5);
}

TEST_F(DatabaseStates, OwnConnectionRunsAfterConnectOnce) {
    module_.setParams(loginParams(QStringLiteral("3")));
    // The first query opens the connection; after-connect sets role, NLS and the company.
    EXPECT_EQ(scalar(QStringLiteral("DATA_BASE"),
                     QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa from dual"))
                  .toDouble(),
              3);
    EXPECT_TRUE(module_.ownsConnection());
    // A second query must reuse the open connection; the counter still at 1 proves that no new
    // login took place.
    EXPECT_EQ(scalar(QStringLiteral("DATA_BASE"), QStringLiteral("select 1 from dual")).toDouble(),
              1);
    EXPECT_EQ(afterConnect_, 1);
    // Attaching to the host closes the own connection first.
    module_.setHandle(host_.handle());
    // The answer changes from 3 to 5 because the same component now reads the host's session.
    EXPECT_EQ(scalar(QStringLiteral("DATA_BASE"),
                     QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa from dual"))
                  .toDouble(),
              5);
}

TEST_F(DatabaseStates, AFailingAfterConnectKeepsTheConnectionOpen) {
    rolePassword_ = QStringLiteral("errada");
    module_.setParams(loginParams());
    try {
        module_.open();
        // Reached only if open() returned normally; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("ORA-01979: missing or invalid password for role 'KORVA_USER'"));
    }
    // The login had succeeded before the role was refused, so the error reaches the caller but the
    // component stays connected. A caller that catches it must not take the connection for closed.
    EXPECT_TRUE(module_.connected());
}

TEST_F(DatabaseStates, RolePasswordWithAnyCharactersPassesThroughAQuery) {
    module_.setParams(loginParams());
    module_.open();
    auto owner = suitedb::ServerSession::openAsOwner(path_);
    // Each password has a colon, which in ordinary SQL text starts a parameter: pw:papel must not
    // produce one named papel. The others add spaces, a quote and other signs, since the password
    // is placed in the statement without quoting.
    for (const char* raw : {"pw:papel", "1-x:y#z$", "a :b 'c"}) {
        const QString password = QString::fromUtf8(raw);
        suitedb::createRole(*owner, QStringLiteral("KORVA_USER_2"), password);
        Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql({QStringLiteral("SET ROLE KORVA_USER_2 IDENTIFIED BY ") + password});
        EXPECT_EQ(q.params().count(), 0) << raw;
        EXPECT_NO_THROW(q.execSql()) << raw;
        // The added :x must reach the server as part of the password and make it wrong. If it were
        // taken for a parameter or cut off, the statement would fail differently or succeed.
        q.setSql({QStringLiteral("SET ROLE KORVA_USER_2 IDENTIFIED BY ") + password +
                  QStringLiteral(":x")});
        try {
            q.execSql();
            ADD_FAILURE() << raw;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("ORA-01979: missing or invalid password for "
                                                  "role 'KORVA_USER_2'"));
        }
        // Frees the name, because the next pass creates the same role with another password.
        owner->execute(QStringLiteral("DROP ROLE KORVA_USER_2"));
    }
}

TEST_F(DatabaseStates, WrongLoginFailsWithTheServerError) {
    module_.setParams({QStringLiteral("SERVER NAME=") + path_, QStringLiteral("USER NAME=korva"),
                       QStringLiteral("PASSWORD=x")});
    try {
        module_.open();
        ADD_FAILURE();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("ORA-01017: invalid username/password; logon denied"));
    }
    // Unlike a failure in the after-connect callback, a refused login leaves nothing open.
    EXPECT_FALSE(module_.connected());
}

TEST_F(DatabaseStates, HandlesFromElsewhereAreRefused) {
    // A working connection that belongs to another Session object. Its handle is real, yet the
    // module's component, which is in the default session, must not accept it.
    Session other(QStringLiteral("Other"));
    Database foreign(other);
    foreign.setParams(loginParams());
    foreign.open();
    int notAHandle = 0;
    // The second value is the address of a plain int, so it stands for no connection at all.
    for (ConnectionHandle h : {foreign.handle(), reinterpret_cast<ConnectionHandle>(&notAHandle)}) {
        EXPECT_THROW(module_.setHandle(h), DatabaseError);
        EXPECT_FALSE(module_.connected());
    }
    // A handle revoked by closing its owner is refused too.
    const ConnectionHandle stale = host_.handle();
    host_.close();
    EXPECT_THROW(module_.setHandle(stale), DatabaseError);
}

TEST(SessionRegistry, FindsComponentsByNameWithoutCase) {
    EXPECT_EQ(Session::defaultSession().name(), QStringLiteral("Default"));
    Database db;
    db.setDatabaseName(QStringLiteral("Data_Base"));
    EXPECT_EQ(Session::defaultSession().findDatabase(QStringLiteral("DATA_base")), &db);
    Database twin;
    // Names that differ only in case count as the same, so a second component cannot take one that
    // is in use.
    EXPECT_THROW(twin.setDatabaseName(QStringLiteral("data_base")), DatabaseError);
    Query q;
    q.setDatabaseName(QStringLiteral("nenhum"));
    q.setSql({QStringLiteral("select 1 from dual")});
    // An unknown database name is accepted when set and reported only when the query is opened.
    EXPECT_THROW(q.open(), DatabaseError);
}

TEST(Drivers, AnUnknownDriverIsAClearError) {
    Database db;
    // Set outside the try block: the name is not checked here, and the error belongs to open().
    db.setDriverName(QStringLiteral("NAO_HA"));
    try {
        db.open();
        ADD_FAILURE();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Driver 'NAO_HA' is not registered"));
    }
}

} // namespace
} // namespace korva::data::test
