// The host program's main window: opens the report modal or modeless.
#pragma once

#include <QWidget>
#include <functional>

namespace korva::host {

/// A small main window with "Relatório (modal)", "Relatório (não modal)", "Contabilizar estoque"
/// and "Sair". It calls `open` with the modal flag and `postStock` for the accounting run;
/// closing it ends the host's message loop (a report window that closes never does).
class HostWindow : public QWidget {
    Q_OBJECT
public:
    HostWindow(std::function<void(bool modal)> open, std::function<void()> postStock,
               QWidget* parent = nullptr);

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace korva::host
