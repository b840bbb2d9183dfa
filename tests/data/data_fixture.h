// A suite database with a user and a role, reached through the data layer's embedded driver.
#pragma once

#include "platform/data/database.h"
#include "platform/data/query.h"
#include "tests/support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::data::test {

class DataTest : public ::testing::Test {
protected:
    void SetUp() override;
    /// Parameter lines that log in to the test database.
    QStringList loginParams(const QString& company = QStringLiteral("3")) const;
    /// First column of the first row of `sql` on the database named `database`.
    rtl::Variant scalar(const QString& database, const QString& sql);

    QTemporaryDir dir_;
    QString path_;
};

} // namespace korva::data::test
