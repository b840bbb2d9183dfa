// Private to the PostgreSQL driver: what its files share (values between libpq and the data
// layer, connecting).
#pragma once

#include "platform/data/driver.h"
#include "platform/rtl/variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libpq-fe.h>

namespace korva::suitedb::postgres::detail {

// One bound value as libpq takes it: its text (null for NULL) and the type the server gets.
struct ParamValue {
    QByteArray text;
    bool null = true;
    Oid type = 0;
};

/// `v` as libpq takes it: a date as its timestamp text, a number as numeric, a text untyped.
ParamValue paramValue(const rtl::Variant& v);

/// The rows and columns of a result, values as the data layer has them.
data::ResultSet resultSet(const PGresult* r);

/// A statement libpq may prepare once and run again.
bool preparable(const QString& text);

struct ResultGuard {
    PGresult* r;
    ~ResultGuard() { PQclear(r); }
};

inline QString quotedText(const QString& s) {
    return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\'';
}

/// A new libpq connection with these parameters (not yet checked).
PGconn* connect(const QStringList& keywords, const QStringList& values);

} // namespace korva::suitedb::postgres::detail
