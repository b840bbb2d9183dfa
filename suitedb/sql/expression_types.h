// The typing pass: the Oracle type of an expression (NUMBER, text, DATE) where it can be told.
#pragma once

#include "suitedb/sql/syntax_tree.h"

#include <functional>

namespace korva::suitedb::sql {

enum class ValueType { Unknown, Number, Text, Date };

/// The type of a column as declared ("NUMBER(15,2)", "VARCHAR2(40)", "DATE", "INTEGER").
ValueType declaredValueType(const QString& declaredType);
/// n of a declared "CHAR(n)" or "NCHAR(n)" (1 without n), Oracle's blank-padded type; 0 for
/// any other declaration.
int declaredCharLength(const QString& declaredType);

/// The type of a column reference, or Unknown; supplied by whoever resolves names.
using ColumnTypeOf = std::function<ValueType(const NameRef&)>;

/// The type `e` has in Oracle when its operands' types tell it: literals, SYSDATE and ROWNUM,
/// columns through `columnType`, date arithmetic (DATE ± n is a DATE, DATE - DATE a NUMBER),
/// the built-in functions by their result, CASE/NVL/DECODE by their branches. Binds, NULL,
/// conditions and sub-queries are Unknown.
ValueType inferType(const Expr& e, const ColumnTypeOf& columnType);

} // namespace korva::suitedb::sql
