// The main of the test programs that need a QApplication.
#pragma once

namespace korva::test {

/// Pins the comma decimal separator and the full-stop thousands separator, as the suite's
/// users have them.
void pinCommaDecimals();

/// Runs every GoogleTest test inside a QApplication on the offscreen platform (unless
/// QT_QPA_PLATFORM names another). `prepare`, when given, runs once the application exists
/// and before the first test. Returns RUN_ALL_TESTS()'s result, for main to return.
int runQtTests(int argc, char** argv, void (*prepare)() = nullptr);

} // namespace korva::test
