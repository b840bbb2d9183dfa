// A small suite database made by hand, whose report figures the tests work out by hand.
#pragma once

#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_session.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace korva::suitedb::test {

/// One hand-made movement of the ledger.
struct HandMovement {
    int seq;
    int year, month, day;
    int empresa, material, almoxarifado;
    char operacao;
    const char* especie;
    const char* documento;
    double quantidade, valorUnitario;
    int objetoCusto; // 0: none
    int tipo;        // 0: none
    int nota;        // entry note of the item, 0: none
};

/// The ledger of the fixture, in date order. Warehouses 10 and 30 share the description
/// "Almox Central"; material 400 is of direct application; row 16 is a value-only entry.
extern const std::vector<HandMovement> handLedger;

inline constexpr const char* demoPassword = "segredo-de-teste";
inline constexpr const char* rolePassword = "papel-de-teste";

/// A fresh database file per test with the suite's objects and the hand-made data, inserted in
/// date order through the Oracle dialect (the ledger triggers keep the running figures).
class SuiteFixture : public ::testing::Test {
public:
    /// Inserts one movement (and its entry item) on `session`.
    static void insertMovement(ServerSession& session, const HandMovement& m);

protected:
    void SetUp() override;
    std::unique_ptr<ServerSession> openOwner();
    /// A session of `user` with the suite's role enabled, as the module's sessions are.
    std::unique_ptr<ServerSession> openAs(const QString& user);
    /// One number from a one-row, one-column statement; NaN for NULL.
    static double scalar(ServerSession& session, const QString& sql,
                         const std::vector<data::BoundParam>& params = {});

    QTemporaryDir dir_;
    QString path_;
    ServerCatalog catalog_;
    std::unique_ptr<ServerSession> owner_;
};

rtl::Variant date(int year, int month, int day);

} // namespace korva::suitedb::test
