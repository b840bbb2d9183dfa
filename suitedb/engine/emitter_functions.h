// Private: SQLite functions the emitter's own constructs call (KORVA_SCALAR, ...).
#pragma once

namespace korva::suitedb {

class SessionImpl;

/// Registers them on the session's connection; throws ServerError when SQLite refuses.
void registerEmitterFunctions(SessionImpl& session);

} // namespace korva::suitedb
