// Fixture of the lookup and grid tests: a small suite database behind "Data_Base", an
// application object answering through a script, and a record of the statements run.
#pragma once

#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_message_service.h"
#include "tests/support/qt_printers.h"

#include <QAbstractItemView>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace korva::test {

/// Registers the engine, the suite's objects and the recording driver; once.
void registerLookupDriver();

/// Statements that reached the database since the last clear, in order.
QStringList& recordedStatements();

/// Materials of the test database: code and name. Names hold a quote, a percent sign, an
/// underscore, a backslash, accented and non-BMP letters; material 400 is inactive.
struct TestMaterial {
    int code;
    const char* name;
};
extern const std::vector<TestMaterial> testMaterials;

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A query on Data_Base holding `sql`, open.
    std::unique_ptr<data::Query> openQuery(const QString& sql);
    /// The codes of the materials, in code order, and a digest of every row of the table.
    QString materialDigest();

    std::unique_ptr<ui::Application> app;
    ui::ScriptedMessageService* messages = nullptr;
    std::unique_ptr<data::Database> database;
};

/// Saves a picture of `window` in the test output folder, for a person to look at.
void savePicture(QWidget* window, const QString& name);

/// The texts of the messages shown, oldest first.
QStringList messageTexts(const ui::ScriptedMessageService& messages);

/// Sends a key press to `widget` (through the window's shortcuts and handlers, as a user's).
void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
/// Double-clicks `index` of `view`, as a user does (press, release, double click).
void doubleClick(QAbstractItemView* view, const QModelIndex& index);

} // namespace korva::test
