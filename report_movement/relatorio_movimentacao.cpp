// The stock movement report window: filter handlers, the report run and the report's events.
#include "report_movement/relatorio_movimentacao.h"

#include "lookup/pesquisa_global.h"
#include "lookup/pesquisa_global5_report.h"
#include "platform/data/query.h"
#include "platform/report/devices.h"
#include "platform/report/layout.h"
#include "platform/report/progress.h"
#include "platform/report/report.h"
#include "platform/report_data/query_dataset.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/language.h"
#include "platform/ui/application.h"
#include "print/preview.h"
#include "report_movement/movement_statements.h"
#include "session/routines.h"
#include "ui_relatorio_movimentacao.h"

#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <limits>

namespace korva {

// A QPointer turns null by itself when its window is destroyed, so the test in Imprime_Visualiza
// does not release a preview that is already gone.
QPointer<TF_Relatorio_Movimentacao> F_Relatorio_Movimentacao;
QPointer<TF_Preview> F_Preview;

namespace {

// The window fills this key for the group lookup, and MovementRun::open fills the same key again
// for the report.
constexpr std::int32_t listaGrupos = 1; // the IN-list key of the chosen groups

std::int32_t inteiro(std::int64_t value) {
    // The edits hold 64 bits; the report binds 32. A code beyond that range matches nothing.
    if (value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min())
        throw rtl::ConversionError(
            rtl::conversionMessage(rtl::Conversion::Integer, QString::number(value)));
    // In range here: 2147483647 passes, while 2147483648 has thrown above instead of wrapping to a
    // negative code.
    return static_cast<std::int32_t>(value);
}

/// A magnifying glass for the lookup buttons.
QIcon lookupGlyph() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    painter.drawEllipse(QRectF(2, 2, 8, 8));
    painter.setPen(QPen(QColor(0, 0, 128), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 10), QPointF(14, 14));
    return QIcon(pixmap);
}

// Gives one entry per memo line. A single final break is dropped, but an empty line in the middle
// stays as an empty entry and goes on to the callers' parseInteger.
QStringList linhas(const QPlainTextEdit& memo) {
    QString text = memo.toPlainText();
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n'))) // a final line break does not start a line
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

} // namespace

TF_Relatorio_Movimentacao::TF_Relatorio_Movimentacao(QWidget* parent)
    : TF_Print_Form(ChildLayout{}, parent), ui_(std::make_unique<Ui::TF_Relatorio_Movimentacao>()) {
    ui_->setupUi(this);
    for (ui::SpeedButton* button :
         {ui_->b_material, ui_->b_Almoxarifado, ui_->b_familia, ui_->b_grupo}) {
        button->setIcon(lookupGlyph());
        // Without a focus of its own, a button leaves it in the edit when clicked; the click
        // handlers choose the active control themselves.
        button->setFocusPolicy(Qt::NoFocus);
    }
    // The captions right-aligned against their edits keep their right edge when the dialog font
    // is wider than the stored one.
    for (QLabel* label :
         {ui_->Label1, ui_->Label3, ui_->Label5, ui_->Label8, ui_->Label6, ui_->Label7}) {
        const int needed = label->sizeHint().width();
        if (needed > label->width()) {
            const QRect box = label->geometry();
            // QRect::right() is left + width - 1, hence the + 1. A label at 40, 50 wide, has
            // right() 89; if it needs 60 it moves to 30 and still ends at 89.
            label->setGeometry(box.right() + 1 - needed, box.top(), needed, box.height());
        }
    }
    registerHandlers();
    bindLayout();
    relatorio_ = std::make_unique<MovementReport>();
}

TF_Relatorio_Movimentacao::~TF_Relatorio_Movimentacao() = default;

void TF_Relatorio_Movimentacao::registerHandlers() {
    using W = TF_Relatorio_Movimentacao;
    registerHandler(QStringLiteral("FormShow"), &W::FormShow);
    registerHandler(QStringLiteral("Edit_MaterialExit"), &W::Edit_MaterialExit);
    registerHandler(QStringLiteral("Edit_MaterialKeyDown"), &W::Edit_MaterialKeyDown);
    registerHandler(QStringLiteral("Edit_AlmoxarifadoExit"), &W::Edit_AlmoxarifadoExit);
    registerHandler(QStringLiteral("Edit_AlmoxarifadoKeyDown"), &W::Edit_AlmoxarifadoKeyDown);
    registerHandler(QStringLiteral("Edit_FamiliaExit"), &W::Edit_FamiliaExit);
    registerHandler(QStringLiteral("Edit_FamiliaKeyDown"), &W::Edit_FamiliaKeyDown);
    registerHandler(QStringLiteral("MemoGrupoExit"), &W::MemoGrupoExit);
    registerHandler(QStringLiteral("MemoGrupoKeyDown"), &W::MemoGrupoKeyDown);
    registerHandler(QStringLiteral("b_materialClick"), &W::b_materialClick);
    registerHandler(QStringLiteral("b_AlmoxarifadoClick"), &W::b_AlmoxarifadoClick);
    registerHandler(QStringLiteral("b_familiaClick"), &W::b_familiaClick);
    registerHandler(QStringLiteral("b_grupoClick"), &W::b_grupoClick);
    registerHandler(QStringLiteral("Imprime_Visualiza"), &W::Imprime_Visualiza);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TF_Relatorio_Movimentacao::FormShow(QObject* sender) {
    TF_Print_Form::FormShow(sender);
    // Groups belong to a family, so these stay off until Edit_FamiliaExit accepts one.
    ui_->MemoGrupo->setEnabled(false);
    ui_->b_grupo->setEnabled(false);
}

namespace {

void clickOnF3(ui::KeyArgs& key, ui::SpeedButton* button) {
    if (key.key == Qt::Key_F3)
        button->click();
}

} // namespace

void TF_Relatorio_Movimentacao::Edit_MaterialKeyDown(QObject*, ui::KeyArgs& key) {
    clickOnF3(key, ui_->b_material);
}

void TF_Relatorio_Movimentacao::Edit_AlmoxarifadoKeyDown(QObject*, ui::KeyArgs& key) {
    clickOnF3(key, ui_->b_Almoxarifado);
}

void TF_Relatorio_Movimentacao::Edit_FamiliaKeyDown(QObject*, ui::KeyArgs& key) {
    clickOnF3(key, ui_->b_familia);
}

void TF_Relatorio_Movimentacao::MemoGrupoKeyDown(QObject*, ui::KeyArgs& key) {
    clickOnF3(key, ui_->b_grupo);
}

// Checks the material and settles the family and group fields from it. b_materialClick calls it
// directly, so a code picked there passes the same checks as one typed.
void TF_Relatorio_Movimentacao::Edit_MaterialExit(QObject*) {
    const std::int64_t codigo = ui_->Edit_Material->value();
    if (codigo == 0) {
        ui_->Label_Material->setText(QStringLiteral("< todos >"));
        ui_->Edit_Familia->setEnabled(true);
        // The family's own handler decides whether the group fields open, from the code still in
        // its edit.
        Edit_FamiliaExit(ui_->Edit_Familia);
        ui_->b_familia->setEnabled(true);
        return;
    }
    ui_->Label_Material->setText(nomeMaterial(codigo));
    if (ui_->Label_Material->text().isEmpty()) {
        ui::Application::current()->showMessage(ui::MessageKind::Error,
                                                QStringLiteral("Material Inválido"));
        setActiveControl(ui_->Edit_Material);
        // The handler must end here: what follows would look up the family and group of a material
        // that does not exist.
        rtl::abortSilently();
    }
    ui_->Edit_Familia->setValue(static_cast<double>(familiaDoMaterial(codigo)));
    ui_->MemoGrupo->appendPlainText(grupoDoMaterial(codigo));
    Edit_FamiliaExit(ui_->Edit_Familia);
    MemoGrupoExit(ui_->MemoGrupo);
    // These come after Edit_FamiliaExit, which enables the memo and the group button for a valid
    // family; done earlier, part of this would be undone.
    ui_->Edit_Familia->setEnabled(false);
    ui_->MemoGrupo->setEnabled(false);
    ui_->MemoGrupo->clear();
    LimpaClausulaIn(listaGrupos);
    ui_->b_familia->setEnabled(false);
    ui_->b_grupo->setEnabled(false);
}

void TF_Relatorio_Movimentacao::Edit_FamiliaExit(QObject*) {
    const std::int64_t codigo = ui_->Edit_Familia->value();
    if (codigo != 0) {
        ui_->Label_Familia->setText(nomeFamilia(codigo));
        if (ui_->Label_Familia->text().isEmpty()) {
            ui::Application::current()->showMessage(ui::MessageKind::Error,
                                                    QStringLiteral("Familia Inválido"));
            setActiveControl(ui_->Edit_Familia);
            rtl::abortSilently();
        }
        ui_->MemoGrupo->setEnabled(true);
        ui_->b_grupo->setEnabled(true);
        ui_->Label_Grupo->setText(QString());
        return;
    }
    // Without a family no groups may be chosen, so the memo and the IN-list are emptied as well as
    // the fields disabled.
    ui_->Label_Familia->setText(QStringLiteral("< todos >"));
    ui_->MemoGrupo->clear();
    ui_->MemoGrupo->setEnabled(false);
    LimpaClausulaIn(listaGrupos);
    ui_->b_grupo->setEnabled(false);
    ui_->Label_Grupo->setText(QStringLiteral("< todos >"));
}

void TF_Relatorio_Movimentacao::Edit_AlmoxarifadoExit(QObject*) {
    const std::int64_t codigo = ui_->Edit_Almoxarifado->value();
    if (codigo == 0) {
        ui_->Label_Almoxarifado->setText(QStringLiteral("< todos >"));
        return;
    }
    // Not checked: an unknown warehouse leaves the label empty and is used as typed.
    ui_->Label_Almoxarifado->setText(nomeAlmoxarifado(codigo));
}

void TF_Relatorio_Movimentacao::MemoGrupoExit(QObject*) {
    ui_->Label_Grupo->setText(
        ui_->MemoGrupo->toPlainText().trimmed().isEmpty() ? QStringLiteral("<todos>") : QString());
}

QString TF_Relatorio_Movimentacao::gruposSelecionados() {
    QString resultado;
    LimpaClausulaIn(listaGrupos);
    vlistarTodosGrupos = 1;
    for (const QString& linha : linhas(*ui_->MemoGrupo)) {
        if (!resultado.trimmed().isEmpty())
            resultado += QStringLiteral(", ") + linha;
        else
            resultado = linha;
        // A code beyond 32 bits throws here with the earlier codes already in the list; the next
        // call clears them first.
        GravaClausulaIn(listaGrupos, rtl::Variant::fromInteger(inteiro(rtl::parseInteger(linha))));
        vlistarTodosGrupos = 0;
    }
    if (resultado.trimmed().isEmpty())
        resultado = QStringLiteral("- < todos >");
    return resultado;
}

// ---------------------------------------------------------------------------------------------
// Lookups

namespace {

// The window does not create the lookup dialogs it uses; a null pointer becomes an rtl::Error
// instead of a crash.
template <class T> T& dialog(T* instance) {
    if (!instance)
        throw rtl::Error(QStringLiteral("The lookup dialog has not been created"));
    return *instance;
}

/// Runs the single-table lookup on `lines` with the code in column 2; Null when cancelled.
rtl::Variant pesquisa(const QStringList& lines) {
    TF_PesquisaGlobal& lookup = dialog(F_PesquisaGlobal);
    lookup.Query->clearSql();
    for (const QString& line : lines)
        lookup.Query->addSql(line);
    // Column 2 is "Código" in the statements passed here, which put the description first. A new
    // statement must keep that order.
    lookup.ResultField = 2;
    lookup.WordSearch = true;
    return lookup.Open();
}

} // namespace

void TF_Relatorio_Movimentacao::b_materialClick(QObject*) {
    setActiveControl(ui_->Edit_Material);
    const rtl::Variant codigo =
        pesquisa({QStringLiteral("SELECT Nome \"Descrição\", CODIGO_material \"Código\""),
                  QStringLiteral("  FROM KORVA_MAT.Material"),
                  QStringLiteral(" WHERE nome like :wordsearch ")});
    if (codigo.isNull())
        return;
    ui_->Edit_Material->setValue(codigo.toDouble());
    // Called by hand so that the name, the family and the group fields follow the picked code at
    // once.
    Edit_MaterialExit(ui_->Edit_Material);
}

void TF_Relatorio_Movimentacao::b_familiaClick(QObject*) {
    setActiveControl(ui_->Edit_Familia);
    const rtl::Variant codigo =
        pesquisa({QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Familia \"Código\""),
                  QStringLiteral("  FROM KORVA_MAT.Familia"),
                  QStringLiteral(" WHERE nome like :wordsearch ")});
    if (codigo.isNull())
        return;
    ui_->Edit_Familia->setValue(codigo.toDouble());
    Edit_FamiliaExit(ui_->Edit_Familia);
}

void TF_Relatorio_Movimentacao::b_grupoClick(QObject*) {
    // Disabled means that no family has been accepted or that a material has fixed it; the query
    // below needs a family code to filter on.
    if (!ui_->MemoGrupo->isEnabled())
        return;
    setActiveControl(ui_->MemoGrupo);
    gruposSelecionados(); // key 1 holds the memo's codes, which the lookup leaves out
    const rtl::Variant codigo = pesquisa(
        {QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Grupo \"Código\""),
         QStringLiteral("  FROM KORVA_MAT.Grupo g"),
         QStringLiteral(" WHERE nome like :wordsearch "),
         QStringLiteral(" and codigo_familia = ") + QString::number(ui_->Edit_Familia->value()) +
             QStringLiteral(" "),
         QStringLiteral(" and not exists (select numero from korva.clausula_in where chave = 1 "
                        "and numero = g.codigo_grupo)")});
    if (codigo.isNull())
        return;
    ui_->MemoGrupo->appendPlainText(codigo.toString());
    MemoGrupoExit(ui_->MemoGrupo);
    // Keeps the list in step with the line just added to the memo; the next gruposSelecionados
    // call rebuilds it from there.
    GravaClausulaIn(listaGrupos, codigo);
}

void TF_Relatorio_Movimentacao::b_AlmoxarifadoClick(QObject*) {
    setActiveControl(ui_->Edit_Almoxarifado);
    TF_PesquisaGlobal5Report& lookup = dialog(F_PesquisaGlobal5Report);
    lookup.parametrosPesquisa.Sql =
        QStringLiteral("SELECT Nome \"Descrição\", CODIGO_Almoxarifado \"Código\" , ativo   "
                       "FROM KORVA_MAT.Almoxarifado");
    lookup.parametrosPesquisa.ResultField = 2;
    const std::unique_ptr<QStringList> escolha = lookup.Open();
    if (!escolha || escolha->isEmpty())
        return;
    ui_->Edit_Almoxarifado->setValue(rtl::parseFloat(escolha->first()));
    Edit_AlmoxarifadoExit(ui_->Edit_Almoxarifado);
}

// ---------------------------------------------------------------------------------------------
// The run

void TF_Relatorio_Movimentacao::checkPeriod() {
    // An empty, partial or reversed period would query for nothing (or fail inside the engine):
    // say what is wrong and put the user on the date to mend.
    const auto refuse = [this](ui::DateEdit* edit, const QString& message) {
        ui::Application::current()->showMessage(ui::MessageKind::Error, message);
        setActiveControl(edit);
        // refuse must not return: the code after its calls dereferences dates that would be empty.
        rtl::abortSilently();
    };
    std::optional<QDate> dates[2];
    ui::DateEdit* edits[2] = {ui_->Edit_Data_Inicial, ui_->Edit_Data_Final};
    const QString names[2] = {QStringLiteral("inicial"), QStringLiteral("final")};
    for (int i = 0; i < 2; ++i) {
        try {
            // Two cases are told apart: text that is not a date throws and is quoted in the
            // message, while an empty field gives no value and is caught by the test below.
            dates[i] = edits[i]->date();
        } catch (const rtl::ConversionError&) {
            refuse(edits[i],
                   QStringLiteral("Data %1 inválida: %2").arg(names[i], edits[i]->text()));
        }
        if (!dates[i])
            refuse(edits[i], QStringLiteral("Informe a data %1 do período.").arg(names[i]));
    }
    // Reached with both dates present. Equal dates pass, as a period of one day.
    if (*dates[0] > *dates[1])
        refuse(edits[0], QStringLiteral("A data inicial é posterior à data final."));
}

// Imprime_Visualiza calls checkPeriod first, so on that path value_or has dates to return and its
// null QDate is not used. A material, warehouse, family or group code beyond 32 bits throws out of
// here through inteiro.
MovementRequest TF_Relatorio_Movimentacao::pedido() {
    MovementRequest request;
    request.dataInicial = ui_->Edit_Data_Inicial->date().value_or(QDate());
    request.dataFinal = ui_->Edit_Data_Final->date().value_or(QDate());
    request.material = inteiro(ui_->Edit_Material->value());
    request.almoxarifado = inteiro(ui_->Edit_Almoxarifado->value());
    request.familia = inteiro(ui_->Edit_Familia->value());
    for (const QString& linha : linhas(*ui_->MemoGrupo))
        request.grupos.append(inteiro(rtl::parseInteger(linha)));
    request.operacao = ui_->RB_Entradas->isChecked() ? MovementRequest::Operacao::Entradas
                       : ui_->RB_Saidas->isChecked() ? MovementRequest::Operacao::Saidas
                                                     : MovementRequest::Operacao::Todos;
    request.custoMedio = ui_->ckbCustoMedio->isChecked();
    return request;
}

// Joins the codes with the label texts, so the header repeats the names the exit handlers last
// found. It has a side effect: gruposSelecionados rewrites the IN-list.
MovementHeader TF_Relatorio_Movimentacao::cabecalho() {
    MovementHeader header;
    header.periodo =
        ui_->Edit_Data_Inicial->text() + QStringLiteral(" a ") + ui_->Edit_Data_Final->text();
    header.material = ui_->Edit_Material->text() + QStringLiteral(" - ") +
                      ui_->Label_Material->text() + QStringLiteral(" ");
    header.almoxarifado =
        ui_->Edit_Almoxarifado->text() + QStringLiteral(" - ") + ui_->Label_Almoxarifado->text();
    header.familia = ui_->Edit_Familia->text() + QStringLiteral(" - ") + ui_->Label_Familia->text();
    header.grupos = gruposSelecionados();
    return header;
}

void TF_Relatorio_Movimentacao::Imprime_Visualiza(QObject* sender) {
    // Comes first, because it aborts on a bad period before the report query is opened.
    checkPeriod();
    const MovementHeader header = cabecalho();
    relatorio_->open(pedido(), header);

    if (sender != ui_->B_Visualiza) {
        printReport();
        return; // the query stays open until the next run
    }
    // A guard, so that the preview is released and the query closed also when Execute throws. It
    // is declared before the preview is created to cover that step as well.
    struct Release {
        TF_Relatorio_Movimentacao* window;
        ~Release() {
            // The preview is released before the query is closed. The global is cleared first, so
            // nothing picks up a preview on its way out.
            if (TF_Preview* preview = F_Preview) {
                F_Preview = nullptr;
                if (auto* app = ui::Application::current())
                    app->release(preview);
                else
                    preview->deleteLater();
            }
            window->relatorio_->run().close();
        }
    } release{this};
    F_Preview = new TF_Preview(this);
    F_Preview->Execute(relatorio_->ppReport1());
}

namespace {

// Derives from nothing, so a catch of rtl::Error or std::exception along the way does not mistake
// a cancel for a failure.
struct GravacaoCancelada {};

/// Runs `write` with its progress shown through `update`; a cancel stops it.
void escreveComProgresso(const ui::MessageService::ProgressUpdate& update,
                         const std::function<void()>& write) {
    // Writing tells each page and every 1,024 rows: the window stays responsive and "Cancelar"
    // stops the write by an exception that the output files clean up after.
    report::ProgressObserver previous;
    // The lambda holds previous by reference, because the earlier observer is known only once
    // setProgressObserver returns it. Progress is passed on, so whoever was listening still hears
    // it.
    previous = report::setProgressObserver([&](const report::Progress& p) {
        if (previous)
            previous(p);
        if (p.stage != report::Progress::Stage::Writing)
            return;
        // A page total above 0 means pages are being written; otherwise the row count is shown.
        const QString text =
            p.totalPages > 0
                ? QStringLiteral("Gravando a página %1 de %2…").arg(p.pages).arg(p.totalPages)
                : QStringLiteral("Gravando a linha %1…").arg(p.rows);
        if (!update(text))
            throw GravacaoCancelada{};
    });
    // Puts the earlier observer back on every way out, errors included; the lambda refers to
    // locals of this function and must not outlive it.
    struct Restore {
        report::ProgressObserver& previous;
        ~Restore() { report::setProgressObserver(std::move(previous)); }
    } restore{previous};
    // A cancel ends here and the function returns normally; other errors go on to the caller.
    try {
        write();
    } catch (const GravacaoCancelada&) {
    }
}

} // namespace

void TF_Relatorio_Movimentacao::printReport() {
    // The printer dialog offers the page range, so the pages are made first, in slices under a
    // progress window that can stop them.
    report::Report& r = relatorio_->ppReport1();
    // Does a bounded share of the work per call and returns true once the generation is done.
    // Until then the text shows the page in hand, and at the end the page count.
    const auto slice = [&r](QString& text) {
        const bool done = r.generateFor(100);
        text = QStringLiteral("Gerando a página %1…")
                   .arg(done ? r.pages().pageCount() : r.pageNumber());
        return done;
    };
    ui::Application* application = ui::Application::current();
    r.startGeneration();
    // Without an application there is no progress window and no cancel, so the slices run back to
    // back until done.
    if (!application) {
        QString text;
        while (!slice(text)) {
        }
    } else if (!application->messages().runProgress(slice)) {
        // Stopped by the user: neither the printer dialog nor notifyPrinted follows.
        r.cancelGeneration();
        return;
    }
    // Stays false when a cancel unwinds out of report::printReport before the assignment, which
    // keeps notifyPrinted from being called.
    bool printed = false;
    const auto print = [&] {
        // The report's own writer and file types go along, so output to a file is written by
        // MovementReport::escreveArquivo.
        printed = report::printReport(
            r.pages(),
            [](QPrinter& printer, int, const QStringList& fileTypes) {
                ui::Application* app = ui::Application::current();
                return app && app->messages().runPrintDialog(printer, true, fileTypes);
            },
            r.fileWriter(), r.fileTypes());
    };
    if (!application) {
        print();
    } else if (!application->messages().runUpdating(
                   [&](const ui::MessageService::ProgressUpdate& update) {
                       escreveComProgresso(update, print);
                   })) {
        return; // cancelled while writing: the unfinished file is gone
    }
    // The count passed on is that of the pages generated, not of the range picked in the dialog.
    if (printed)
        notifyPrinted(Q_Relatorio(), r.pages().pageCount());
}

} // namespace korva
