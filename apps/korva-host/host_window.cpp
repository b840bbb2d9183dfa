// The host program's main window.
#include "apps/korva-host/host_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva::host {

// The connections hold copies of `open` and `postStock`, so the callbacks last as long as the
// window does. Whatever those callbacks capture by reference must outlive the window too, as the
// locals of main do.
HostWindow::HostWindow(std::function<void(bool modal)> open, std::function<void()> postStock,
                       QWidget* parent)
    : QWidget(parent) {
    setWindowTitle(QStringLiteral("Korva ERP"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Estoque"), this));
    auto* modal = new QPushButton(QStringLiteral("Relatório de Movimentação (modal)"), this);
    auto* modeless = new QPushButton(QStringLiteral("Relatório de Movimentação (não modal)"), this);
    auto* accounting = new QPushButton(QStringLiteral("Contabilizar estoque"), this);
    auto* quit = new QPushButton(QStringLiteral("Sair"), this);
    modal->setObjectName(QStringLiteral("modal"));
    modeless->setObjectName(QStringLiteral("modeless"));
    layout->addWidget(modal);
    layout->addWidget(modeless);
    layout->addWidget(new QLabel(QStringLiteral("Contabilidade"), this));
    layout->addWidget(accounting);
    layout->addWidget(quit);
    connect(modal, &QPushButton::clicked, this, [open] { open(true); });
    connect(modeless, &QPushButton::clicked, this, [open] { open(false); });
    connect(accounting, &QPushButton::clicked, this, [postStock] { postStock(); });
    // Goes through closeEvent, so "Sair" and the window frame's close button both end in closed().
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

// Accepts the close without asking anything, then tells the listeners. In main the connected
// handler closes the module's windows and quits the event loop.
void HostWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    Q_EMIT closed();
}

} // namespace korva::host
