// Text helpers with ASCII-only case change and trimming of control characters.
#include "platform/rtl/text.h"

namespace korva::rtl {
namespace {

bool isBlank(QChar c) {
    // Takes in tab, line breaks and the other control characters, but not the no-break space
    // U+00A0.
    return c.unicode() <= 0x20;
}

} // namespace

QString trimLeft(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && isBlank(text.at(i)))
        ++i;
    return text.mid(i);
}

QString trimRight(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && isBlank(text.at(n - 1)))
        --n;
    return text.left(n);
}

QString trim(const QString& text) {
    return trimLeft(trimRight(text));
}

QString upperCase(const QString& text) {
    QString out = text;
    // Iterating over the non-const copy detaches it, so the caller's string is untouched. In ASCII
    // the two cases lie 32 apart.
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

QString lowerCase(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

bool sameText(const QString& a, const QString& b) {
    // Accented letters still have to match in case: "é" and "É" differ.
    return upperCase(a) == upperCase(b);
}

QString ownedCopy(const QString& text) {
    // The constructor from pointer and length copies the characters, where a plain QString copy
    // would share them.
    return QString(text.constData(), text.size());
}

} // namespace korva::rtl
