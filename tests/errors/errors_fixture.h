// The error handler's test fixture: the module's application object with a scripted message
// service and Data_Base on a host connection to the test suite database.
#pragma once

#include "errors/erro.h"
#include "platform/data/database.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_message_service.h"
#include "tests/module/suite_fixture.h"

#include <gtest/gtest.h>
#include <memory>

namespace korva::test {

/// One accounting inconsistency as the tests leave it in the session's table.
struct InconsistencyRow {
    int empresa;
    const char* data; // dd/mm/yyyy
    long long chave;
    const char* especie;
    const char* documento;
    QString descricao;
};

class ErrorsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs a statement on the host's connection (for arranging and checking data).
    data::ResultSet hostRun(const QString& sql);
    void leaveInconsistencies(const std::vector<InconsistencyRow>& rows);
    int inconsistencyCount();
    /// The statements that reached the server since the last clear, without the fixture's own.
    QStringList moduleStatements();

    rtl::FormatSettings saved;
    std::unique_ptr<ui::Application> app;
    ui::ScriptedMessageService* messages = nullptr;
    data::Database host; // the host's connection, through the fault-injecting driver
    data::Database dataBase;
    TF_Erro* erro = nullptr;
};

} // namespace korva::test
