// The exported C functions, and start-up and unload bound to the library's load and unload.
#include "host/exports.h"

#include "host/contabilizacao.h"
#include "host/module.h"
#include "platform/rtl/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"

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

// "<module name>.ini" beside the module file.
QString settingsFileBesideModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibExit), &info) == 0 || !info.dli_fname)
        return {};
    const QFileInfo module(QString::fromLocal8Bit(info.dli_fname));
    QString name = module.completeBaseName();
    if (name.startsWith(QLatin1String("lib")))
        name = name.mid(3);
    return module.absoluteDir().filePath(name + QStringLiteral(".ini"));
}

struct LoadAndUnload {
    LoadAndUnload() { korva::Module::instance().startUp(settingsFileBesideModule()); }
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
