// TF_Preview: the report preview window with paging, zoom, printing and a status line.
#pragma once

#include "platform/report/report.h"
#include "platform/ui/form.h"

#include <memory>

class QComboBox;
class QLabel;

namespace Ui {
class TF_Preview;
}

namespace korva {

class TNumEdit;
namespace report {
class Viewer;
}

/// Shows a finished report page by page in a maximised modal window. `Execute` binds the
/// viewer to the report and runs the window modally; the report is generated at the first focus
/// entry of the page edit of each showing, exactly once. The window neither owns nor changes
/// the report. Printing asks the application object's printer dialog, with a page range; it
/// is disabled while the pages shown are those of a failed generation.
class TF_Preview : public ui::Form {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    /// Shows `report` modally; returns when the window closes.
    void Execute(report::Report& report);

    bool executed() const { return Executed; }
    report::Viewer* viewer() const;
    TNumEdit* pageEdit() const;
    QComboBox* zoomList() const;
    QLabel* statusLabel() const;

    // Handlers bound by the stored layout.
    void FormShow(QObject* sender);
    void NumEdit1Enter(QObject* sender);
    void NumEdit1Exit(QObject* sender);
    void NumEdit1KeyDown(QObject* sender, ui::KeyArgs& key);
    void ppViewer1PageChange(QObject* sender);
    void ppViewer1StatusChange(QObject* sender);
    void SpeedButton3Click(QObject* sender);
    void SpeedButton4Click(QObject* sender);
    void SpeedButton5Click(QObject* sender);
    void SpeedButton6Click(QObject* sender);
    void AdrockComboBox1Change(QObject* sender);
    void B_ImprimeClick(QObject* sender);
    void B_SairClick(QObject* sender);
    void Imprime1Click(QObject* sender);
    void Irparapgina1Click(QObject* sender);
    void Zoom1Click(QObject* sender);
    void Sair1Click(QObject* sender);

private:
    /// Print (to the printer or a file) only while the pages are not those of a failed run.
    void enablePrinting();

    std::unique_ptr<Ui::TF_Preview> ui_;
    bool Executed = false;
};

} // namespace korva
