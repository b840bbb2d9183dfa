// Output files by kind: names in the user's language, and the file dialogs that offer them.
#include "platform/ui/file_types.h"

#include "platform/rtl/language.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>

namespace korva::ui {

namespace {

QString suffixOf(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

// `path` with its suffix replaced (or added) so that it names a file of kind `suffix`.
QString withSuffix(const QString& path, const QString& suffix) {
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString name = base + u'.' + suffix;
    return path.contains(u'/') ? info.dir().filePath(name) : name;
}

} // namespace

QString fileTypeName(const QString& suffix) {
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("pdf"))
        return QStringLiteral("PDF");
    if (lower == QLatin1String("xlsx"))
        return rtl::Texts{"Planilha do Excel (.xlsx)", "Hoja de cálculo de Excel (.xlsx)",
                          "Excel workbook (.xlsx)"}
            .pick();
    if (lower == QLatin1String("csv"))
        return QStringLiteral("CSV");
    return suffix.toUpper();
}

QString fileTypeFilter(const QString& suffix) {
    return fileTypeName(suffix) + QStringLiteral(" (*.") + suffix.toLower() + u')';
}

void offerFileTypes(QFileDialog& dialog, const QStringList& suffixes, const QString& file) {
    if (suffixes.isEmpty())
        return;
    // Qt's own dialog on every desktop: the names and the following file name behave the same.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    QStringList names;
    for (const QString& suffix : suffixes) {
        filters << fileTypeFilter(suffix);
        names << fileTypeName(suffix);
    }
    dialog.setNameFilters(filters);
    // The dialog names a filter in full or, with its details hidden, by its name alone.
    const auto follow = [&dialog, suffixes, filters, names](const QString& filter) {
        qsizetype index = filters.indexOf(filter);
        if (index < 0)
            index = names.indexOf(filter);
        if (index < 0)
            return;
        const QString& suffix = suffixes.at(index);
        dialog.setDefaultSuffix(suffix);
        // The name typed so far takes the new kind's suffix.
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            edit && !edit->text().isEmpty() && suffixOf(edit->text()) != suffix)
            edit->setText(withSuffix(edit->text(), suffix));
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    if (!file.isEmpty())
        dialog.selectFile(file);
    const qsizetype current = suffixes.indexOf(suffixOf(file));
    const QString& start = filters.at(current < 0 ? 0 : current);
    dialog.selectNameFilter(start);
    follow(start);
}

void offerFileTypes(QPrintDialog& dialog, const QStringList& suffixes) {
    auto* browse = dialog.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!browse || !name || suffixes.isEmpty())
        return;
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(browse, &QAbstractButton::clicked, &dialog, [&dialog, name, suffixes] {
        QFileDialog files(&dialog, QPrintDialog::tr("Print To File ..."));
        files.setObjectName(QStringLiteral("outputFileDialog"));
        offerFileTypes(files, suffixes, name->text());
        if (files.exec() != QDialog::Accepted || files.selectedFiles().isEmpty())
            return;
        name->setText(files.selectedFiles().constFirst());
    });
}

} // namespace korva::ui
