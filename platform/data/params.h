// Named parameters of a statement: parsed from its text, bound by the caller.
#pragma once

#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace korva::data {

/// One named parameter. Unbound until a value (Null included) is set.
class Param {
public:
    explicit Param(const QString& name) : name_(name) {}
    const QString& name() const { return name_; }

    void setAsInteger(int value) { set(rtl::Variant::fromInteger(value)); }
    void setAsFloat(double value) { set(rtl::Variant::fromDouble(value)); }
    void setAsString(const QString& value) { set(rtl::Variant::fromUString(value)); }
    void setAsDateTime(const rtl::DateTime& value) { set(rtl::Variant::fromDate(value)); }
    void setNull() { set(rtl::Variant::null()); }
    /// Any variant: Null, a number kind, a text kind or Date.
    void setValue(const rtl::Variant& value) { set(value); }
    void clear() {
        value_ = {};
        bound_ = false;
    }

    const rtl::Variant& value() const { return value_; }
    bool isBound() const { return bound_; }
    bool isNull() const { return value_.isBlank(); }

private:
    void set(const rtl::Variant& v) {
        value_ = v;
        bound_ = true;
    }
    QString name_;
    rtl::Variant value_;
    bool bound_ = false;
};

/// The names of the parameters in `sql`, in order of first appearance, each once (names compare
/// without regard to case; the first spelling is kept). A parameter is ':' followed by letters,
/// digits, '_', '$' or '#', outside quoted texts, quoted names and comments; "::" and ":=" are
/// not parameters. Nothing after IDENTIFIED BY is a parameter: a password follows there.
QStringList parseParamNames(const QString& sql);

/// The parameter list of a query.
class Params {
public:
    int count() const { return static_cast<int>(items_.size()); }
    Param& at(int index) { return items_.at(static_cast<std::size_t>(index)); }
    const Param& at(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    /// Null when absent.
    Param* find(const QString& name);
    /// Throws DatabaseError "Parameter 'X' not found".
    Param& byName(const QString& name);
    /// Rebuilds the list from `names`, keeping the values of names that stay.
    void rebuild(const QStringList& names);

private:
    std::vector<Param> items_;
};

} // namespace korva::data
