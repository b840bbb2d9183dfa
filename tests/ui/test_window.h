// A window built from a stored layout whose handlers log what ran, for the window-layer tests.
#pragma once

#include "platform/ui/form.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace Ui {
class TestWindow;
}

namespace korva::ui::test {

/// FormClose appends "FormClose(<modal result code>)"; every other handler appends "<handler>" to
/// log() and then runs the hook registered under its name, if any. Handlers: FormCreate, FormShow,
/// FormClose, FormKeyDown, B_OKClick (modal result OK), B_SairClick (closes), Sair1Click (clicks
/// B_Sair), Edit_AEnter/Exit/KeyDown, Edit_BEnter/Exit, Localizar1Click, DBGrid1TitleClick (logs
/// the column), DBGrid1DblClick.
class TestWindow : public Form {
    Q_OBJECT
public:
    using Hook = std::function<void(TestWindow&, EventArgs&)>;

    /// `before` runs after the layout is built and before it is bound (to register extras).
    explicit TestWindow(const std::function<void(TestWindow&)>& before = {});
    ~TestWindow() override;

    Ui::TestWindow& ui() { return *ui_; }
    QStringList& log() { return log_; }
    std::map<QString, Hook>& hooks() { return hooks_; }

private:
    void record(const QString& name, EventArgs& args);

    std::unique_ptr<Ui::TestWindow> ui_;
    QStringList log_;
    std::map<QString, Hook> hooks_;
};

} // namespace korva::ui::test
