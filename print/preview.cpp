// TF_Preview: handlers of the preview window.
#include "print/preview.h"

#include "print/num_edit.h"
#include "ui_preview.h"

#include "platform/report/viewer.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/language.h"
#include "platform/ui/application.h"
#include "platform/ui/guard.h"

#include <QMenu>
#include <QScrollBar>
#include <cstdint>
#include <limits>

namespace korva {

TF_Preview::TF_Preview(QWidget* parent)
    : ui::Form(parent), ui_(std::make_unique<Ui::TF_Preview>()) {
    ui_->setupUi(this);

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->addAction(ui_->Imprime1);
    menu->addSeparator()->setObjectName(QStringLiteral("N1"));
    menu->addAction(ui_->Irparapgina1);
    menu->addAction(ui_->Zoom1);
    menu->addSeparator()->setObjectName(QStringLiteral("N3"));
    menu->addAction(ui_->Sair1);

    registerHandler(QStringLiteral("FormShow"), &TF_Preview::FormShow);
    registerHandler(QStringLiteral("NumEdit1Enter"), &TF_Preview::NumEdit1Enter);
    registerHandler(QStringLiteral("NumEdit1Exit"), &TF_Preview::NumEdit1Exit);
    registerHandler(QStringLiteral("NumEdit1KeyDown"), &TF_Preview::NumEdit1KeyDown);
    registerHandler(QStringLiteral("SpeedButton3Click"), &TF_Preview::SpeedButton3Click);
    registerHandler(QStringLiteral("SpeedButton4Click"), &TF_Preview::SpeedButton4Click);
    registerHandler(QStringLiteral("SpeedButton5Click"), &TF_Preview::SpeedButton5Click);
    registerHandler(QStringLiteral("SpeedButton6Click"), &TF_Preview::SpeedButton6Click);
    registerHandler(QStringLiteral("AdrockComboBox1Change"), &TF_Preview::AdrockComboBox1Change);
    registerHandler(QStringLiteral("B_ImprimeClick"), &TF_Preview::B_ImprimeClick);
    registerHandler(QStringLiteral("B_SairClick"), &TF_Preview::B_SairClick);
    registerHandler(QStringLiteral("Imprime1Click"), &TF_Preview::Imprime1Click);
    registerHandler(QStringLiteral("Irparapgina1Click"), &TF_Preview::Irparapgina1Click);
    registerHandler(QStringLiteral("Zoom1Click"), &TF_Preview::Zoom1Click);
    registerHandler(QStringLiteral("Sair1Click"), &TF_Preview::Sair1Click);
    bindLayout();

    // The viewer's own notifications are not layout events; they run through the guard too.
    report::Viewer* v = ui_->ppViewer1;
    ui::connectGuarded(v, &report::Viewer::pageChanged, this,
                       [this] { ppViewer1PageChange(ui_->ppViewer1); });
    ui::connectGuarded(v, &report::Viewer::statusChanged, this,
                       [this] { ppViewer1StatusChange(ui_->ppViewer1); });
    ui::connectGuarded(v, &report::Viewer::generationFailed, this, [this] { enablePrinting(); });
    // A click on the page gives the focus to the page edit, whose keys turn the pages, so they
    // keep working whatever was clicked.
    v->setFocusPolicy(Qt::ClickFocus);
    v->setFocusProxy(ui_->NumEdit1);
    v->setZoomSetting(report::Viewer::ZoomSetting::PageWidth);
    v->setZoomPercentage(100);
    v->setZoomSetting(report::Viewer::ZoomSetting::PageWidth);
    v->setBackgroundRole(QPalette::Dark);
    v->setPrinterDialog([](QPrinter& printer, int, const QStringList& fileTypes) {
        ui::Application* app = ui::Application::current();
        return app && app->messages().runPrintDialog(printer, true, fileTypes);
    });
    // A failure in a later generation slice: generate again at the next entry of the edit.
    v->setErrorHandler([this](std::exception_ptr error) {
        Executed = false;
        ui::guard([&] { std::rethrow_exception(error); });
    });
    setWindowState(windowState() | Qt::WindowMaximized);
}

TF_Preview::~TF_Preview() = default;

report::Viewer* TF_Preview::viewer() const {
    return ui_->ppViewer1;
}
TNumEdit* TF_Preview::pageEdit() const {
    return ui_->NumEdit1;
}
QComboBox* TF_Preview::zoomList() const {
    return ui_->AdrockComboBox1;
}
QLabel* TF_Preview::statusLabel() const {
    return ui_->L_Status;
}

void TF_Preview::Execute(report::Report& report) {
    ui_->ppViewer1->setReport(&report);
    // The caller closes the report's data when this returns: no slice may run after that.
    struct StopGeneration {
        report::Viewer* viewer;
        ~StopGeneration() { viewer->cancelGeneration(); }
    } stop{ui_->ppViewer1};
    showModal();
}

void TF_Preview::FormShow(QObject*) {
    Executed = false;
    ui_->AdrockComboBox1->setCurrentIndex(0); // no Change handler: the viewer keeps its zoom
    // The page edit is first in tab order: entering it generates the report.
    if (activeControl() == ui_->NumEdit1)
        NumEdit1Enter(ui_->NumEdit1);
    else
        setActiveControl(ui_->NumEdit1);
}

void TF_Preview::NumEdit1Enter(QObject*) {
    if (Executed)
        return;
    ui_->ppViewer1->generate();
    Executed = true;
    enablePrinting();
}

void TF_Preview::enablePrinting() {
    // The pages of a failed run end where the failure struck, their footers without a count
    // ("231/?"): neither the printer nor a file may get them.
    const bool usable = !ui_->ppViewer1->failed();
    ui_->B_Imprime->setEnabled(usable);
    ui_->Imprime1->setEnabled(usable);
}

void TF_Preview::NumEdit1Exit(QObject*) {
    // The edit shows the page shown afterwards, also when the number was past the end (the
    // viewer then stays on the last page) or refused.
    struct ShowPageShown {
        TF_Preview* preview;
        ~ShowPageShown() {
            if (preview->ui_->ppViewer1->absolutePageNo() > 0)
                preview->ppViewer1PageChange(preview->ui_->ppViewer1);
        }
    } showPageShown{this};
    // Through the general number format, so a pasted fraction fails the conversion; a number
    // that is no int is refused as well, never wrapped.
    const QString text = rtl::floatToString(ui_->NumEdit1->value());
    const std::int64_t page = rtl::parseInteger(text);
    if (page > std::numeric_limits<int>::max() || page < std::numeric_limits<int>::min())
        throw rtl::ConversionError(rtl::conversionMessage(rtl::Conversion::Integer, text));
    ui_->ppViewer1->gotoPage(static_cast<int>(page));
}

void TF_Preview::NumEdit1KeyDown(QObject* sender, ui::KeyArgs& key) {
    report::Viewer* v = ui_->ppViewer1;
    QScrollBar* vertical = v->verticalScrollBar();
    QScrollBar* horizontal = v->horizontalScrollBar();
    const int bottom = vertical->maximum(); // range − visible height
    const bool exactlyCtrl = (key.modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(sender);
        break;
    case Qt::Key_PageUp:
        if (vertical->value() != 0) {
            vertical->setValue(vertical->value() - 10 * vertical->singleStep());
        } else {
            v->priorPage();
            vertical->setValue(vertical->maximum());
        }
        break;
    case Qt::Key_PageDown:
        if (vertical->value() == bottom) {
            v->nextPage();
            vertical->setValue(0);
        } else {
            vertical->setValue(vertical->value() + 10 * vertical->singleStep());
        }
        break;
    case Qt::Key_Home:
        if (exactlyCtrl)
            v->firstPage();
        else
            vertical->setValue(0);
        break;
    case Qt::Key_End:
        if (exactlyCtrl)
            v->lastPage();
        else
            vertical->setValue(bottom);
        break;
    case Qt::Key_Left:
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        break;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        break;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - vertical->singleStep());
        break;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + vertical->singleStep());
        break;
    default:
        break;
    }
}

void TF_Preview::ppViewer1PageChange(QObject*) {
    ui_->NumEdit1->setValue(ui_->ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject*) {
    ui_->L_Status->setText(ui_->ppViewer1->status());
}

void TF_Preview::SpeedButton3Click(QObject*) {
    ui_->ppViewer1->firstPage();
}
void TF_Preview::SpeedButton4Click(QObject*) {
    ui_->ppViewer1->priorPage();
}
void TF_Preview::SpeedButton5Click(QObject*) {
    ui_->ppViewer1->nextPage();
}
void TF_Preview::SpeedButton6Click(QObject*) {
    ui_->ppViewer1->lastPage();
}

void TF_Preview::AdrockComboBox1Change(QObject*) {
    using Zoom = report::Viewer::ZoomSetting;
    report::Viewer* v = ui_->ppViewer1;
    const QString text = ui_->AdrockComboBox1->currentText();
    static const struct {
        const char* item;
        int percent; // 0: a zoom setting, not a percentage
        Zoom setting;
    } table[] = {
        {"Largura da Página", 0, Zoom::PageWidth},
        {"Página Inteira", 0, Zoom::WholePage},
        {"Tamanho Normal", 100, Zoom::Percentage},
        {"10%", 10, Zoom::Percentage},
        {"25%", 25, Zoom::Percentage},
        {"50%", 50, Zoom::Percentage},
        {"75%", 75, Zoom::Percentage},
        {"100%", 100, Zoom::Percentage},
        {"150%", 150, Zoom::Percentage},
    };
    for (const auto& row : table) {
        if (text == QString::fromUtf8(row.item)) {
            if (row.percent > 0)
                v->setZoomPercentage(row.percent);
            else
                v->setZoomSetting(row.setting);
            break;
        }
    }
    setActiveControl(ui_->NumEdit1);
}

void TF_Preview::B_ImprimeClick(QObject*) {
    ui_->ppViewer1->print();
}
void TF_Preview::B_SairClick(QObject*) {
    close();
}
void TF_Preview::Imprime1Click(QObject*) {
    ui_->B_Imprime->click();
}
void TF_Preview::Irparapgina1Click(QObject*) {
    setActiveControl(ui_->NumEdit1);
}
void TF_Preview::Zoom1Click(QObject*) {
    setActiveControl(ui_->AdrockComboBox1);
}
void TF_Preview::Sair1Click(QObject*) {
    ui_->B_Sair->click();
}

} // namespace korva
