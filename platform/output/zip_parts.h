// A check of a zip file's parts as a whole, for files a library zipped from parts it wrote
// elsewhere first.
#pragma once

#include <QString>

namespace korva::output {

/// Reads every part of the zip at `path` through its central directory and inflates it, in
/// bounded memory: each part must inflate to the size and checksum the directory gives, and each
/// XML part (.xml, .rels) must be a whole document, ending with the closing tag of its root
/// element. Returns an empty text when all hold, else what did not (naming the part).
QString damagedZipPart(const QString& path);

} // namespace korva::output
