// A fresh suite database in a temporary folder, with a few server objects of the tests' own.
#pragma once

#include "platform/rtl/variant.h"
#include "suitedb/engine/server_catalog.h"
#include "suitedb/engine/server_error.h"
#include "suitedb/engine/server_session.h"
#include "tests/support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace korva::suitedb::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;

    /// First column of the first row (Null when there is no row).
    rtl::Variant scalar(const QString& sql, const std::vector<data::BoundParam>& params = {});
    /// The message of the ServerError that running `sql` raises; fails the test when none does.
    QString errorOf(const QString& sql, const std::vector<data::BoundParam>& params = {});

    QTemporaryDir dir_;
    QString path_;
    ServerCatalog catalog_;
    std::unique_ptr<ServerSession> session_;
    int nlsCalls_ = 0;
};

} // namespace korva::suitedb::test
