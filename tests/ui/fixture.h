// Fixture of the window-layer tests: an application object answering through a script.
#pragma once

#include "platform/ui/application.h"
#include "platform/ui/scripted_message_service.h"
#include "tests/support/qt_printers.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace korva::ui::test {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<Application>();
        app->setTitle(QStringLiteral("Korva"));
        auto scripted = std::make_unique<ScriptedMessageService>();
        messages = scripted.get();
        app->setMessageService(std::move(scripted));
    }
    void TearDown() override { app.reset(); }

    std::unique_ptr<Application> app;
    ScriptedMessageService* messages = nullptr;
};

/// Shows `window` and makes it the active window; false when the platform did not activate it.
bool activate(QWidget* window);

} // namespace korva::ui::test
