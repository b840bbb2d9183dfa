// Which failures to open the suite database are the run's, not the caller's input.
#pragma once

#include <exception>

namespace korva::batch {

/// True when the server was reached but gave up on the session: a statement cancelled or past
/// its time limit (ORA-01013, PostgreSQL's statement_timeout), the connection lost (ORA-03113).
/// Running again later may succeed, so these end as a failed run, never as bad input (an
/// unreadable file, an unknown login, a wrong password, a server name that resolves nowhere).
bool isRunFailure(const std::exception& error);

} // namespace korva::batch
