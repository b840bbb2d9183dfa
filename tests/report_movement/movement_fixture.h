// The movement report's fixture: a small hand-made ledger in the test database, and the window.
#pragma once

#include "platform/data/database.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_message_service.h"
#include "report_movement/relatorio_movimentacao.h"
#include "tests/module/suite_fixture.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QLineEdit;

namespace korva::test {

/// Adds to the test database, once, the ledger whose report the tests work out by hand:
/// warehouses 1 "Almox Central" and 2 "Almox Obra" of company 1; materials 10 ARRUELA LISA,
/// 20 CABO FLEXIVEL (moved in March only by a transfer from 1 to 2), 30 and 40 both named
/// PARAFUSO (30 ends with a negative stock at a positive cost), 50 TUBO PVC of family 2, 60
/// whose family 9 does not exist, and 70 GRAMPO with 200 movements in June (several pages).
/// Families 1 "Elétricos" (groups 11, 12) and 2 "Hidráulicos" (group 21).
void addMovementLedger();

/// A scripted message service whose accepted printer dialogs print to `pdfPath`.
class PrintToFileService : public ui::ScriptedMessageService {
public:
    bool runPrintDialog(QPrinter& printer, bool allowPageRange,
                        const QStringList& fileTypes) override;
    QString pdfPath;
};

/// The report window, shown and active, on Data_Base attached to a host connection of "demo"
/// (current company 1), with messages answered by script.
class MovementWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    template <class T> T* control(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString labelText(const char* name);
    /// Gives `edit` the focus, replaces its text by typing `text`, and moves the focus on with
    /// Tab, as a user does (the edit's exit handling runs).
    void typeInto(const char* edit, const QString& text);
    void setPeriod(const QString& from, const QString& to);
    void setMemo(const QString& text);
    /// Runs a preview; `script` sees the preview once it has generated every page.
    void preview(const std::function<void(TF_Preview&)>& script = {});
    /// Clicks Print; accepted dialogs print to `pdf`.
    void print(const QString& pdf = {});
    /// The texts of every generated page, in page and item order.
    QStringList reportTexts();
    /// Numbers of IN-list key 1, sorted.
    std::vector<int> inList();
    /// Texts of the message dialogs shown since the last call.
    QStringList takeMessages();

    std::unique_ptr<HostConnection> host;
    std::unique_ptr<data::Database> dataBase;
    std::unique_ptr<ui::Application> app;
    PrintToFileService* messages = nullptr;
    TF_Relatorio_Movimentacao* window = nullptr;
};

} // namespace korva::test
