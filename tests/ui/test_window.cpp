// The logging test window.
#include "tests/ui/test_window.h"

#include "ui_test_window.h"

namespace korva::ui::test {

TestWindow::TestWindow(const std::function<void(TestWindow&)>& before) : ui_(new Ui::TestWindow) {
    ui_->setupUi(this);
    for (const char* name :
         {"FormCreate", "FormShow", "FormClose", "FormKeyDown", "B_OKClick", "B_SairClick",
          "Sair1Click", "Edit_AEnter", "Edit_AExit", "Edit_AKeyDown", "Edit_BEnter", "Edit_BExit",
          "Localizar1Click", "DBGrid1TitleClick", "DBGrid1DblClick"}) {
        const QString handler = QString::fromLatin1(name);
        // The handler name is captured by value because the lambda outlives this loop iteration.
        registerHandler(handler, [this, handler](EventArgs& args) { record(handler, args); });
    }
    if (before)
        before(*this);
    bindLayout();
}

// Defined here, where Ui::TestWindow is complete, because unique_ptr cannot delete the type that
// the header only forward-declares.
TestWindow::~TestWindow() = default;

void TestWindow::record(const QString& name, EventArgs& args) {
    // Returns before the hook lookup, so a hook stored under FormClose never runs.
    if (name == QLatin1String("FormClose")) {
        log_ << QStringLiteral("FormClose(%1)").arg(static_cast<int>(modalResult()));
        return;
    }
    // A negative column means none: column 2 logs "DBGrid1TitleClick(2)", -1 just the name.
    log_ << (args.column >= 0 ? QStringLiteral("%1(%2)").arg(name).arg(args.column) : name);
    if (name == QLatin1String("B_OKClick"))
        setModalResult(ModalResult::Ok);
    else if (name == QLatin1String("B_SairClick"))
        close();
    else if (name == QLatin1String("Sair1Click"))
        ui_->B_Sair->click();
    // Looked up after the built-in action, so a B_OKClick hook can override the Ok result already
    // set.
    auto hook = hooks_.find(name);
    if (hook != hooks_.end())
        hook->second(*this, args);
}

} // namespace korva::ui::test
