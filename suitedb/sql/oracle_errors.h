// The catalogue of the Oracle errors the suite's SQL raises: one name, one number and one text
// per error, for the parser, both engines and the PostgreSQL driver.
#pragma once

#include <span>

namespace korva::suitedb {

// X(name, number, Oracle's text, "%s" where Oracle fills something in).
#define KORVA_ORACLE_ERRORS(X)                                                                     \
    /* Constraints and values. */                                                                  \
    X(Deadlock, 60, "deadlock detected while waiting for resource")                                \
    X(SerializeAccess, 8177, "can't serialize access for this transaction")                        \
    X(UniqueViolated, 1, "unique constraint (%s) violated")                                        \
    X(ResourceBusy, 54, "resource busy and acquire with NOWAIT specified or timeout expired")      \
    X(CannotInsertNull, 1400, "cannot insert NULL into (%s)")                                      \
    X(CannotUpdateToNull, 1407, "cannot update (%s) to NULL")                                      \
    X(ValueTooLarge, 12899, "value too large for column %s (actual: %s, maximum: %s)")             \
    X(PrecisionExceeded, 1438, "value larger than specified precision allowed for this column")    \
    X(DivisorIsZero, 1476, "divisor is equal to zero")                                             \
    X(NumericOverflow, 1426, "numeric overflow")                                                   \
    X(InvalidNumber, 1722, "invalid number")                                                       \
    X(CheckViolated, 2290, "check constraint (%s) violated")                                       \
    X(ParentKeyNotFound, 2291, "integrity constraint (%s) violated - parent key not found")        \
    X(ChildRecordFound, 2292, "integrity constraint (%s) violated - child record found")           \
    X(InconsistentDatatypes, 932, "inconsistent datatypes")                                        \
    X(ResultTooLong, 1489, "result of string concatenation is too long")                           \
    X(DateAddDate, 975, "date + date not allowed")                                                 \
                                                                                                   \
    /* Dates and format models. */                                                                 \
    X(DateFormatEndsEarly, 1830, "date format picture ends before converting entire input string") \
    X(InvalidMonth, 1843, "not a valid month")                                                     \
    X(DayOfMonthRange, 1847, "day of month must be between 1 and last day of month")               \
    X(InvalidExtractField, 30076, "invalid extract field for extract source")                      \
    X(OrderByNotAllowed, 30487, "ORDER BY not allowed here")                                       \
    X(InvalidYear, 1841, "(full) year must be between -4713 and +9999, and not be 0")              \
    X(InputTooLongForFormat, 1840, "input value not long enough for date format")                  \
    X(NonNumericForNumeric, 1858,                                                                  \
      "a non-numeric character was found where a numeric was expected")                            \
    X(DateFormat, 1861, "literal does not match format string")                                    \
    X(DateFormatNotRecognized, 1821, "date format not recognized")                                 \
    X(InvalidNumberFormat, 1481, "invalid number format model")                                    \
    X(FormatCodeTwice, 1810, "format code appears twice")                                          \
    X(MeridianPrecluded, 1818, "'HH24' precludes use of meridian indicator")                       \
    X(NotInInputFormat, 1820, "format code cannot appear in date input format")                    \
    X(DayNotInMonth, 1839, "date not valid for month specified")                                   \
    X(InvalidWeekday, 1846, "not a valid day of the week")                                         \
    X(DayOfYearRange, 1848, "day of year must be between 1 and 365 (366 for leap year)")           \
    X(Hour12Range, 1849, "hour must be between 1 and 12")                                          \
    X(Hour24Range, 1850, "hour must be between 0 and 23")                                          \
    X(MinutesRange, 1851, "minutes must be between 0 and 59")                                      \
    X(SecondsRange, 1852, "seconds must be between 0 and 59")                                      \
    X(SecondsOfDayRange, 1853, "seconds in day must be between 0 and 86399")                       \
    X(JulianDateRange, 1854, "julian date must be between 1 and 5373484")                          \
    X(MeridianRequired, 1855, "AM/A.M. or PM/P.M. required")                                       \
    X(LengthMismatch, 1862, "the numeric value does not match the length of the format item")      \
    X(InvalidNlsParameter, 12702, "invalid NLS parameter string used in SQL function")             \
                                                                                                   \
    /* Functions. */                                                                               \
    X(ArgumentOutOfRange, 1428, "argument '%s' is out of range")                                   \
    X(TrimSetTooLong, 30001, "trim set should have only one character")                            \
    X(IllegalArgument, 1760, "illegal argument for function")                                      \
    X(RegexpInternal, 12722, "regular expression internal error")                                  \
    X(RegexpParentheses, 12725, "unmatched parentheses in regular expression")                     \
    X(RegexpBracket, 12726, "unmatched bracket in regular expression")                             \
    X(RegexpBackReference, 12727, "invalid back reference in regular expression")                  \
    X(RegexpRange, 12728, "invalid range in regular expression")                                   \
                                                                                                   \
    /* Statements and syntax. */                                                                   \
    X(MissingComma, 917, "missing comma")                                                          \
    X(OuterJoinInOr, 1719, "outer join operator (+) not allowed in operand of OR or IN")           \
    X(InvalidStatement, 900, "invalid SQL statement")                                              \
    X(InvalidCreate, 901, "invalid CREATE command")                                                \
    X(InvalidDatatype, 902, "invalid datatype")                                                    \
    X(InvalidTableName, 903, "invalid table name")                                                 \
    X(InvalidIdentifier, 904, "invalid identifier")                                                \
    X(SequenceNotAllowed, 2287, "sequence number not allowed here")                                \
    X(NotAllowedHere, 4044, "procedure, function, package, or type is not allowed here")           \
    X(MissingKeyword, 905, "missing keyword")                                                      \
    X(MissingLeftParen, 906, "missing left parenthesis")                                           \
    X(MissingRightParen, 907, "missing right parenthesis")                                         \
    X(MissingNullKeyword, 908, "missing NULL keyword")                                             \
    X(InvalidArgumentCount, 909, "invalid number of arguments")                                    \
    X(InvalidCharacter, 911, "invalid character")                                                  \
    X(TooManyValues, 913, "too many values")                                                       \
    X(AmbiguousColumn, 918, "column ambiguously defined")                                          \
    X(InvalidRelationalOperator, 920, "invalid relational operator")                               \
    X(InvalidOption, 922, "missing or invalid option")                                             \
    X(FromNotFound, 923, "FROM keyword not found where expected")                                  \
    X(MissingInto, 925, "missing INTO keyword")                                                    \
    X(MissingValues, 926, "missing VALUES keyword")                                                \
    X(MissingEquals, 927, "missing equal sign")                                                    \
    X(MissingSelect, 928, "missing SELECT keyword")                                                \
    X(CommandNotEnded, 933, "SQL command not properly ended")                                      \
    X(MissingExpression, 936, "missing expression")                                                \
    X(NotSingleGroup, 937, "not a single-group group function")                                    \
    X(NotEnoughValues, 947, "not enough values")                                                   \
    X(NotEnoughArguments, 938, "not enough arguments for function")                                \
    X(InvalidAlter, 940, "invalid ALTER command")                                                  \
    X(TableNotFound, 942, "table or view does not exist")                                          \
    X(InvalidDrop, 950, "invalid DROP option")                                                     \
    X(NameInUse, 955, "name is already used by an existing object")                                \
    X(MissingOn, 969, "missing ON keyword")                                                        \
    X(MissingSet, 971, "missing SET keyword")                                                      \
    X(NotGroupByExpression, 979, "not a GROUP BY expression")                                      \
    X(MissingPassword, 988, "missing or invalid password(s)")                                      \
    X(NotAllBound, 1008, "not all variables bound")                                                \
    X(BindInDdl, 1027, "bind variables not allowed for data definition operations")                \
    X(NoDataFound, 1403, "no data found")                                                          \
    X(MutualOuterJoin, 1416, "two tables cannot be outer-joined to each other")                    \
    X(SubqueryRows, 1427, "single-row subquery returns more than one row")                         \
    X(OneOuterJoinedTable, 1468, "a predicate may reference only one outer-joined table")          \
    X(MissingDoubleQuote, 1740, "missing double quote in identifier")                              \
    X(ZeroLengthIdentifier, 1741, "illegal zero-length identifier")                                \
    X(UnterminatedString, 1756, "quoted string not properly terminated")                           \
    X(Unimplemented, 3001, "unimplemented feature")                                                \
                                                                                                   \
    /* Sequences. */                                                                               \
    X(CurrvalNotDefined, 8002, "sequence %s.CURRVAL is not yet defined in this session")           \
    X(SequenceNotFound, 2289, "sequence does not exist")                                           \
                                                                                                   \
    /* Accounts, roles and sessions. */                                                            \
    X(RoleNotGranted, 1924, "role '%s' not granted or does not exist")                             \
    X(EndOfCommunication, 3113, "end-of-file on communication channel")                            \
    X(UserCancel, 1013, "user requested cancel of current operation")                              \
    X(LogonDenied, 1017, "invalid username/password; logon denied")                                \
    X(InsufficientPrivileges, 1031, "insufficient privileges")                                     \
    X(InvalidPrivilege, 990, "missing or invalid privilege")                                       \
    X(ExecuteOnTable, 2224, "EXECUTE privilege not allowed for tables")                            \
    X(UserNotFound, 1918, "user '%s' does not exist")                                              \
    X(RoleNotFound, 1919, "role '%s' does not exist")                                              \
    X(UserNameConflict, 1920, "user name '%s' conflicts with another user or role name")           \
    X(RoleNameConflict, 1921, "role name '%s' conflicts with another user or role name")           \
    X(RolePassword, 1979, "missing or invalid password for role '%s'")                             \
    X(CannotResolveIdentifier, 12154, "TNS:could not resolve the connect identifier specified")    \
    X(InvalidNlsEnvironment, 12705,                                                                \
      "Cannot access NLS data files or invalid environment specified")                             \
                                                                                                   \
    /* The database and its files. */                                                              \
    X(RecursiveSql, 604, "error occurred at recursive SQL level %s")                               \
    X(CannotCreateFile, 1119, "error in creating database file '%s'")                              \
    X(BlockCorrupted, 1578, "ORACLE data block corrupted (file # %s, block # %s)")                 \
    X(UnableToExtend, 1653, "unable to extend table %s by %s in tablespace %s")                    \
    X(ReadOnlyDatabase, 16000, "database or pluggable database open for read-only access")         \
                                                                                                   \
    /* PL/SQL. */                                                                                  \
    X(NotDeclared, 6550, "line %s, column %s: %s")                                                 \
    X(UnhandledException, 6510, "PL/SQL: unhandled user-defined exception")                        \
    X(PlsqlAt, 6512, "at line %s")                                                                 \
    X(PlsCallFailed, 6553, "PLS-%s: %s")

/// The errors by name, so that a number is written once and found by name:
/// `throw ServerError(OraError::DivisorIsZero, "divisor is equal to zero")`.
namespace OraError {
// Makes one constant per entry and ignores the text: the entry for DivisorIsZero becomes an int
// with the value 1476. The semicolon is part of the macro, as the list puts nothing between its
// entries. Numbers are written without the leading zeros Oracle prints, 60 for ORA-00060, because
// a leading zero would make the literal octal and 060 would mean 48. A name used twice fails to
// compile here, but a number used twice would not, and findOracleError would then return only the
// first of the two.
#define KORVA_ORACLE_ERROR_NUMBER(name, number, text) inline constexpr int name = number;
// The list itself must stay defined after this, since oracle_errors.cpp expands it again for its
// table; a line added to the list therefore yields both the constant and the table entry. The
// constants are plain int and not an enumeration, so they go straight into findOracleError or an
// exception that takes a number. Code that opens the namespace, as Lexer::next does, sees every
// name in the list unqualified, which is worth a thought when choosing a new one.
KORVA_ORACLE_ERRORS(KORVA_ORACLE_ERROR_NUMBER)
#undef KORVA_ORACLE_ERROR_NUMBER

inline constexpr int FirstApplicationError = 20000; // RAISE_APPLICATION_ERROR's first number
// Both ends belong to the range, so it holds 1000 numbers and a test must use <= here. The
// catalogue has no entry in it: findOracleError returns null for 20000 to 20999, and the text has
// to come from whoever raised the error. Being above 20000 is not enough to tell such an error,
// because the catalogue holds larger numbers of its own, such as 30001 and 30076.
inline constexpr int LastApplicationError = 20999;  // and its last
} // namespace OraError

/// One entry of the catalogue.
struct OracleErrorEntry {
    // Positive and without prefix or padding: 942 stands for ORA-00942. The table fills the fields
    // by position with number, name, text, while the list is written as name, number, text, so
    // changing the order of the fields here means changing the entry macro in oracle_errors.cpp
    // too.
    int number;
    // The constant's identifier as a string, "TableNotFound" for OraError::TableNotFound, so
    // renaming the constant changes this as well. It has the same type as text, and swapping the
    // two would compile without a word.
    const char* name;
    // Oracle's sentence without the ORA number in front. Each %s is a gap to fill from left to
    // right before the text is shown: ValueTooLarge has three (column, actual, maximum),
    // DivisorIsZero has none. Brackets and quotes around a gap belong to the text, so the value
    // goes in bare. Numbers are marked %s too, as in "at line %s", and must be turned into text
    // first if a printf-style function does the filling. The function errors in function_rules.h
    // mark their gap with %1 instead, so the two kinds cannot share one filling routine unchanged.
    const char* text;
};

/// Every error of the catalogue, in the order written.
std::span<const OracleErrorEntry> oracleErrors();

/// The entry of `number`; null for a number the catalogue does not hold.
const OracleErrorEntry* findOracleError(int number);

} // namespace korva::suitedb
