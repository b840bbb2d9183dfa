// The module's lifecycle.
#include "host/module.h"

#include "host/launcher.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/qt_translations.h"
#include "platform/ui/application.h"
#include "report_movement/relatorio_movimentacao.h"
#include "session/data_module.h"
#include "session/environment.h"
#include "session/module_settings.h"

#include <QApplication>

namespace korva {

Module& Module::instance() {
    static Module module;
    return module;
}

void Module::startUp(const QString& settingsFile) {
    if (state_ != State::Unloaded)
        return;
    try {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw rtl::Error(
                QStringLiteral("The host must create its QApplication before it loads the module"));
        if (ui::Application::current())
            throw rtl::Error(QStringLiteral("Another module application object exists in this "
                                            "process: load one module at a time"));
        application_ = std::make_unique<ui::Application>();
        // Qt's own dialogs (printer, files, standard buttons) in the user's language; a no-op
        // when the host program has installed them already.
        rtl::installQtTranslations();
        if (const auto& factory = moduleEnvironment().messageService)
            application_->setMessageService(factory());

        // The grid layer's deferred start-up runs here, once it has one.
        // The lookup dialogs F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
        // F_PesquisaGlobal5Report and the error dialog F_Erro are constructed here, in that
        // order, hidden and owned by the application object, when they exist.

        const QString file = moduleEnvironment().settingsFile.isEmpty()
                                 ? settingsFile
                                 : moduleEnvironment().settingsFile;
        dataModule_ = std::make_unique<TDataModule_Library>(ModuleSettings::load(file));
        DataModule_Library = dataModule_.get();
        reportLifecycleStep(QStringLiteral("DataModule_Library"));

        rtl::FormatSettings settings = rtl::formatSettings();
        settings.shortDateFormat = QStringLiteral("dd/mm/yyyy");
        rtl::setFormatSettings(settings);
        reportLifecycleStep(QStringLiteral("ShortDateFormat"));
        state_ = State::Loaded;
    } catch (const std::exception& error) {
        DataModule_Library = nullptr;
        dataModule_.reset();
        application_.reset();
        startUpError_ = QString::fromUtf8(error.what());
        state_ = State::Failed;
        qCritical("Module start-up failed: %s", error.what());
    }
}

void Module::ensureUsable() const {
    switch (state_) {
    case State::Loaded:
    case State::Attached:
        return;
    case State::Released:
        throw rtl::Error(QStringLiteral("O módulo já foi finalizado por LibExit: descarregue-o e "
                                        "carregue-o de novo antes de usá-lo."));
    case State::Failed:
        throw rtl::Error(QStringLiteral("O módulo não pôde ser iniciado: ") + startUpError_);
    case State::Unloaded:
        throw rtl::Error(QStringLiteral("O módulo não foi iniciado."));
    }
}

void Module::dbSync(data::ConnectionHandle handle) {
    ensureUsable();
    // Step 1, the application window: the module's application object has none of its own.
    // Step 2: F_Erro's Translate becomes the exception handler here when the error dialog exists.
    DataModule_Library->attach(handle);
    state_ = State::Attached;
}

void Module::executaRelatorio(bool modal) {
    ensureUsable();
    // The form factory's order: the global refers to the window before its creation handler.
    auto* window = new TF_Relatorio_Movimentacao;
    application_->adopt(window);
    F_Relatorio_Movimentacao = window;
    window->dispatch(window, ui::Event::Create);
    ExibeRelatorio(window, modal);
}

void Module::libExit() {
    if (state_ != State::Loaded && state_ != State::Attached)
        return;
    // F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5 and F_Erro are released here, in
    // that order, when they exist; F_PesquisaGlobal5Report stays until unload. Errors of later
    // calls go to the standard error box, as F_Erro's handler goes with it.
    application_->setExceptionHandler({});
    DataModule_Library = nullptr; // the reference is cleared before the object goes
    dataModule_.reset();
    reportLifecycleStep(QStringLiteral("DataModule_Library"));
    // The grid layer's deferred shut-down runs here, once it has one.
    state_ = State::Released;
}

void Module::unload() {
    DataModule_Library = nullptr;
    dataModule_.reset();
    if (QCoreApplication::instance())
        application_.reset();
    else
        (void)application_.release(); // its windows cannot be destroyed without QApplication
    state_ = State::Unloaded;
}

} // namespace korva
