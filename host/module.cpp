// The module's lifecycle.
#include "host/module.h"

#include "errors/erro.h"
#include "host/launcher.h"
#include "lookup/pesquisa_global.h"
#include "lookup/pesquisa_global2.h"
#include "lookup/pesquisa_global5.h"
#include "lookup/pesquisa_global5_report.h"
#include "platform/grid/grid_texts.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "report_movement/movement_file.h"
#include "report_movement/relatorio_movimentacao.h"
#include "session/data_module.h"
#include "session/environment.h"
#include "session/module_settings.h"
#include "session/user_language.h"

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
        // Qt's own dialogs (printer, files, standard buttons), separators and the platform's
        // texts in the user's language: the dispatcher's first until the host's LANGUAGE comes.
        applyUserLanguage(1);
        if (const auto& factory = moduleEnvironment().messageService)
            application_->setMessageService(factory());

        grid::startUp();
        reportLifecycleStep(QStringLiteral("GridStartUp"));
        // Direct construction: none of them becomes the application's main window.
        F_PesquisaGlobal = application_->constructForm<TF_PesquisaGlobal>();
        reportLifecycleStep(QStringLiteral("F_PesquisaGlobal"));
        F_PesquisaGlobal2 = application_->constructForm<TF_PesquisaGlobal2>();
        reportLifecycleStep(QStringLiteral("F_PesquisaGlobal2"));
        F_PesquisaGlobal5 = application_->constructForm<TF_PesquisaGlobal5>();
        reportLifecycleStep(QStringLiteral("F_PesquisaGlobal5"));
        F_PesquisaGlobal5Report = application_->constructForm<TF_PesquisaGlobal5Report>();
        reportLifecycleStep(QStringLiteral("F_PesquisaGlobal5Report"));
        F_Erro = application_->constructForm<TF_Erro>();
        reportLifecycleStep(QStringLiteral("F_Erro"));

        const QString file = moduleEnvironment().settingsFile.isEmpty()
                                 ? settingsFile
                                 : moduleEnvironment().settingsFile;
        dataModule_ = std::make_unique<TDataModule_Library>(ModuleSettings::load(file));
        DataModule_Library = dataModule_.get();
        // The grids' built-in texts come from the data module's localizer while it lives.
        grid::setTextProvider(
            [module = dataModule_.get()](const QString& key, const QString& builtIn) {
                return module->cxLocalizer.text(key, builtIn);
            });
        reportLifecycleStep(QStringLiteral("DataModule_Library"));

        rtl::FormatSettings settings = rtl::formatSettings();
        // A copy on the heap: the settings outlive this library, and a literal's text would
        // stay behind in its unmapped memory after the host unloads it.
        settings.shortDateFormat = QString::fromLatin1("dd/mm/yyyy");
        rtl::setFormatSettings(settings);
        reportLifecycleStep(QStringLiteral("ShortDateFormat"));
        state_ = State::Loaded;
    } catch (const std::exception& error) {
        grid::setTextProvider({});
        DataModule_Library = nullptr;
        dataModule_.reset();
        clearLookupReferences();
        application_.reset();
        grid::shutDown();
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
    application_->setExceptionHandler([](const std::exception& error) {
        if (!F_Erro)
            throw rtl::Error(ui::errorMessage(error)); // the standard error box shows it
        F_Erro->Translate(nullptr, error);
    });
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

void Module::geraRelatorio(const KorvaPedidoRelatorio* pedido) {
    ensureUsable();
    if (!pedido || pedido->tamanho < sizeof(KorvaPedidoRelatorio) || !pedido->arquivo ||
        (pedido->quantidadeGrupos > 0 && !pedido->grupos) || pedido->quantidadeGrupos < 0)
        throw MovementRefused(QStringLiteral("Pedido de relatório incompleto."));
    MovementRequest request;
    request.dataInicial = rtl::DateTime::fromDays(pedido->dataInicial).toQDateTime().date();
    request.dataFinal = rtl::DateTime::fromDays(pedido->dataFinal).toQDateTime().date();
    request.material = pedido->material;
    request.almoxarifado = pedido->almoxarifado;
    request.familia = pedido->familia;
    for (int i = 0; i < pedido->quantidadeGrupos; ++i)
        request.grupos.append(pedido->grupos[i]);
    switch (pedido->operacao) {
    case 'T':
        break;
    case 'E':
        request.operacao = MovementRequest::Operacao::Entradas;
        break;
    case 'S':
        request.operacao = MovementRequest::Operacao::Saidas;
        break;
    default:
        throw MovementRefused(QStringLiteral("Tipo de movimento desconhecido."));
    }
    request.custoMedio = pedido->custoMedio != 0;
    MovementFiles files;
    files.output = QString::fromUtf8(pedido->arquivo);
    if (pedido->arquivoSaldos)
        files.balances = QString::fromUtf8(pedido->arquivoSaldos);
    files.rawCsv = pedido->csvBruto != 0;
    // The same clock check as a modal report window.
    if (!relogiosProximos())
        throw MovementRefused(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    writeMovementReport(request, files);
}

void Module::libExit() {
    if (state_ != State::Loaded && state_ != State::Attached)
        return;
    // Each reference is cleared before its object goes. F_PesquisaGlobal5Report stays until
    // unload.
    releaseForm(F_PesquisaGlobal, QStringLiteral("F_PesquisaGlobal"));
    releaseForm(F_PesquisaGlobal2, QStringLiteral("F_PesquisaGlobal2"));
    releaseForm(F_PesquisaGlobal5, QStringLiteral("F_PesquisaGlobal5"));
    // F_Erro is released here when it exists. Errors of later calls go to the standard error
    // box, as F_Erro's handler goes with it.
    application_->setExceptionHandler({});
    TF_Erro* erro = F_Erro;
    F_Erro = nullptr;
    delete erro;
    reportLifecycleStep(QStringLiteral("F_Erro"));
    grid::setTextProvider({});
    DataModule_Library = nullptr;
    dataModule_.reset();
    reportLifecycleStep(QStringLiteral("DataModule_Library"));
    grid::shutDown();
    reportLifecycleStep(QStringLiteral("GridShutDown"));
    state_ = State::Released;
}

void Module::unload() {
    grid::setTextProvider({});
    DataModule_Library = nullptr;
    dataModule_.reset();
    clearLookupReferences();
    if (QCoreApplication::instance())
        application_.reset();
    else
        (void)application_.release(); // its windows cannot be destroyed without QApplication
    grid::shutDown();
    state_ = State::Unloaded;
}

template <class T> void Module::releaseForm(T*& global, const QString& step) {
    T* form = global;
    global = nullptr;
    delete form;
    reportLifecycleStep(step);
}

void Module::clearLookupReferences() {
    F_PesquisaGlobal = nullptr;
    F_PesquisaGlobal2 = nullptr;
    F_PesquisaGlobal5 = nullptr;
    F_PesquisaGlobal5Report = nullptr;
}

} // namespace korva
