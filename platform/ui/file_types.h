// Kinds of output file by name, and the file dialog that offers them.
#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QPrintDialog;
class QWidget;

namespace korva::ui {

/// The name a user knows a kind of file by ("pdf" gives "PDF", "xlsx" "Planilha do Excel
/// (.xlsx)"), in the platform's language; an unknown suffix gives itself in capitals.
QString fileTypeName(const QString& suffix);

/// Prepares `dialog` to save a file of one of `suffixes`: one name filter per kind, by name, and
/// the file name following the kind the user picks. It starts on `file` (may be empty) and on
/// its kind, or on the first.
void offerFileTypes(QFileDialog& dialog, const QStringList& suffixes, const QString& file = {});

/// The name-filter `suffix` shows as in a dialog prepared by offerFileTypes().
QString fileTypeFilter(const QString& suffix);

/// Replaces the browse button of Qt's printer dialog: it opens a file dialog prepared by
/// offerFileTypes() and puts the chosen file in the dialog's file name. Does nothing when the
/// dialog has no such button (another platform's dialog).
void offerFileTypes(QPrintDialog& dialog, const QStringList& suffixes);

} // namespace korva::ui
