// Private: the translator's state, shared by the files that translate each kind of statement.
#pragma once

#include "suitedb/engine/tokenizer.h"
#include "suitedb/engine/translator.h"

#include <QSet>
#include <QString>

namespace korva::suitedb::detail {

/// Throws ORA-03001 naming `construct`: what the engine does not run.
[[noreturn]] void unimplemented(const QString& construct);

/// Translates one statement: run() dispatches on its first word to the translation of its kind
/// (translator.cpp); expressions, names and binds (translator_expression.cpp); SELECT and DML
/// (translator_dml.cpp); blocks and procedure calls (translator_block.cpp); schema, account and
/// session statements (translator_ddl.cpp). One Translator per statement.
class Translator {
public:
    explicit Translator(const TranslationContext& ctx) : ctx_(ctx) {}

    Translation run(const QString& sql);

private:
    using Kind = Translation::Kind;

    bool isSchema(const QString& name) const {
        return extraSchemas_.contains(name) || (ctx_.isSchema && ctx_.isSchema(name));
    }
    Tokens expr(const Tokens& t, std::size_t b, std::size_t e);
    Tokens expr(const Tokens& t) { return expr(t, 0, t.size()); }
    Tokens finish(const Tokens& t);
    QString bindRef(const QString& name);
    void appendCall(Tokens& out, const QString& function, const std::vector<Tokens>& args);
    void decode(Tokens& out, const std::vector<Tokens>& args);
    QString objectName(const Tokens& t, std::size_t& i, bool registerSchema);

    Translation select(const Tokens& t);
    Translation insert(const Tokens& t);
    Translation update(const Tokens& t);
    Translation remove(const Tokens& t);
    Translation block(const Tokens& t);
    Translation create(const Tokens& t);
    Translation drop(const Tokens& t);
    Translation alter(const Tokens& t);
    Translation setRole(const Tokens& t);
    Tokens wrapConversion(const Tokens& value, const QString& declType);
    QString procedureCall(const Tokens& t);
    QString dmlOrQuery(const Tokens& t, Kind* kind);

    const TranslationContext& ctx_;
    QSet<QString> extraSchemas_;
    Translation tr_;
};

} // namespace korva::suitedb::detail
