// The module's lifecycle: start-up on load, DBSync, the report launcher, LibExit, unload.
#pragma once

#include "host/exports.h"
#include "platform/data/session.h"

#include <QString>
#include <memory>

namespace korva {

namespace ui {
class Application;
}
class TDataModule_Library;

/// The one module instance of the loaded library. Start-up runs when the library is loaded
/// (the host's QApplication must exist by then) and creates the module's application object
/// and, after the windows that start-up creates, the data module; then it sets the short date
/// format "dd/mm/yyyy". LibExit releases them in the fixed order; unload destroys what remains.
///
/// States: Loaded (after start-up), Attached (after a DBSync), Released (after LibExit), Failed
/// (start-up could not run). Every operation other than LibExit throws rtl::Error with a clear
/// message in the Released and Failed states.
class Module {
public:
    enum class State { Unloaded, Loaded, Attached, Released, Failed };

    static Module& instance();

    State state() const { return state_; }

    /// Runs start-up once; a failure is kept and reported by the next export call.
    void startUp(const QString& settingsFile);
    void dbSync(data::ConnectionHandle handle);
    void executaRelatorio(bool modal);
    /// The report written to a file from `pedido`, with no window (gera_relatorio_movimentacao).
    /// Throws MovementRefused for a request the window would refuse or clocks too far apart,
    /// MovementNotAllowed for a user without the print right.
    void geraRelatorio(const KorvaPedidoRelatorio* pedido);
    void libExit();
    /// Throws rtl::Error with a clear message unless the module is loaded or attached.
    void ensureUsable() const;
    /// Destroys what LibExit leaves (the application object and the windows it owns); when
    /// the host already destroyed its QApplication the windows are left to the process's end.
    void unload();

private:
    Module() = default;
    template <class T> void releaseForm(T*& global, const QString& step);
    void clearLookupReferences();

    State state_ = State::Unloaded;
    QString startUpError_;
    std::unique_ptr<ui::Application> application_;
    std::unique_ptr<TDataModule_Library> dataModule_;
};

} // namespace korva
