// What the lookup dialogs put into SQL from a user's search: the predicate, the filter line,
// the title-click re-sort.
#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

namespace korva::grid {
class DataGrid;
}
namespace korva::ui {
class Form;
}

namespace korva {

/// Letter-case mode of a column search.
enum class LetterCase { Upper, Lower, Identical };

/// The comparison after a column expression: for "Contendo", "Iniciado" and "Finalizado" LIKE
/// with the value between percent signs, before one or after one; for any other text that
/// operator itself. The value, trimmed, is written as one SQL character literal with every
/// single quote doubled, so a search text can never end the literal; '%' and '_' keep their
/// pattern meaning. The result ends with a blank.
QString Predicado(const QString& operador, const QString& valor);

/// The filter line "WHERE <column expression> <predicate>" over the column labelled `column`
/// (quoted as a name, inner double quotes doubled) with `text` case-folded as `mode` says.
QString filterLine(const QString& column, const QString& operador, const QString& text,
                   LetterCase mode);

/// The comment lines the dialogs keep in their statements as fixed points for the lines they
/// insert.
inline const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString orderMarker = QStringLiteral("/* Clausula ORDER BY */");

/// The busy cursor for one scope.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

/// Index of the last line of `lines` that contains `text`; -1 when none does.
int lastLineContaining(const QStringList& lines, const QString& text);

/// Replaces what stands between the WHERE and ORDER BY markers of `lines` by the filter line
/// that `panel`'s search controls ask for (column ComboBox1, operator ComboBox2, text
/// Word_Search, letter case RadioMaiuscula / RadioMinuscula, else as typed).
void applySearchPanel(const ui::Form& panel, QStringList& lines);

/// A column label in double quotes, inner double quotes doubled.
QString quoteName(const QString& name);

/// Re-sorts the query under `grid` by `column`: rewrites its statement with an ORDER BY on that
/// column, ascending, or descending when it was ascending on that column already (see the
/// implementation for the exact rewrite). Parameters keep their values. When the rewritten
/// statement fails the message "Erro no filtro!" is shown, the statement is put back and
/// reopened, and the operation ends with the silent abort. Does nothing for a grid without a
/// query.
void OrdenaPorColuna(grid::DataGrid& grid, int column);

} // namespace korva
