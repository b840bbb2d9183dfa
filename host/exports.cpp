// The exported C functions, and start-up and unload bound to the library's load and unload.
#include "host/exports.h"

#include "host/contabilizacao.h"
#include "host/module.h"
#include "platform/rtl/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"
#include "report_movement/movement_file.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>
#include <string>

namespace {

std::string g_lastError;

void report(const std::exception& error) {
    g_lastError = error.what();
    if (auto* app = korva::ui::Application::current())
        app->handleException(error);
    else
        qCritical("%s", error.what());
}

// Runs one export: no exception leaves it; a failure is shown and kept for UltimoErro().
template <class Body> void runExport(Body&& body) noexcept {
    g_lastError.clear();
    try {
        body();
    } catch (const korva::rtl::SilentAbort&) {
    } catch (const std::exception& error) {
        report(error);
    } catch (...) {
        report(korva::rtl::Error(korva::ui::Application::unknownExceptionText()));
    }
}

// "<module name>.ini" beside the module file (a build tree, a copy of the module); else, for the
// installed module, the one in the system's settings folder (/etc/korva/).
QString settingsFile() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibExit), &info) == 0 || !info.dli_fname)
        return {};
    const QFileInfo module(QString::fromLocal8Bit(info.dli_fname));
    QString name = module.completeBaseName();
    if (name.startsWith(QLatin1String("lib")))
        name = name.mid(3);
    const QString beside = module.absoluteDir().filePath(name + QStringLiteral(".ini"));
    const QString system =
        QDir(QStringLiteral(KORVA_SETTINGS_FOLDER)).filePath(name + QStringLiteral(".ini"));
    return QFileInfo::exists(beside) || !QFileInfo::exists(system) ? beside : system;
}

struct LoadAndUnload {
    LoadAndUnload() { korva::Module::instance().startUp(settingsFile()); }
    ~LoadAndUnload() { korva::Module::instance().unload(); }
} g_loadAndUnload;

} // namespace

extern "C" {

void DBSync(void*, void* connectionHandle, void*) {
    runExport([&] {
        korva::Module::instance().dbSync(
            static_cast<korva::data::ConnectionHandle>(connectionHandle));
    });
}

void executa_relatorio_movimentacao(void*, unsigned char modal) {
    runExport([&] { korva::Module::instance().executaRelatorio(modal != 0); });
}

int gera_relatorio_movimentacao(void*, const KorvaPedidoRelatorio* pedido) {
    int status = KORVA_RELATORIO_FALHOU;
    runExport([&] {
        try {
            korva::Module::instance().geraRelatorio(pedido);
            status = KORVA_RELATORIO_GRAVADO;
        } catch (const korva::MovementNotAllowed& refusal) {
            // The caller's input, not a failure of the module: no error dialog.
            g_lastError = refusal.what();
            status = KORVA_RELATORIO_SEM_ACESSO;
        } catch (const korva::MovementRefused& refusal) {
            g_lastError = refusal.what();
            status = KORVA_RELATORIO_RECUSADO;
        }
    });
    return status;
}

void executa_contabilizacao_estoque(void*, int empresa, double dataInicial, double dataFinal) {
    runExport([&] {
        korva::Module::instance().ensureUsable();
        korva::ContabilizaEstoque(empresa, korva::rtl::DateTime::fromDays(dataInicial),
                                  korva::rtl::DateTime::fromDays(dataFinal));
    });
}

void LibExit(void) {
    runExport([] { korva::Module::instance().libExit(); });
}

const char* UltimoErro(void) {
    return g_lastError.c_str();
}

} // extern "C"
