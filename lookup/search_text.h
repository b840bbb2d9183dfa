// What the lookup dialogs put into SQL from a user's search: the predicate, the filter line,
// the title-click re-sort.
#pragma once

#include <QString>

namespace korva::grid {
class DataGrid;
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
