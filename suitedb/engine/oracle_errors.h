// One name per Oracle error number the suite's engine raises (ORA-nnnnn).
#pragma once

namespace korva::suitedb {

/// The Oracle error numbers the engine raises, each under one name, so that a code is written once
/// and found by name: `throw ServerError(OraError::DivisorIsZero, "divisor is equal to zero")`.
/// Header-only and dependency-free, so the parser, the engine and the server objects all use it.
namespace OraError {
// Constraints and values.
inline constexpr int UniqueViolated = 1;       // unique constraint (S.N) violated
inline constexpr int ResourceBusy = 54;        // resource busy and acquire with NOWAIT ...
inline constexpr int CannotInsertNull = 1400;  // cannot insert NULL into ("S"."T"."C")
inline constexpr int ValueTooLarge = 12899;    // value too large for column ...
inline constexpr int PrecisionExceeded = 1438; // value larger than specified precision ...
inline constexpr int DivisorIsZero = 1476;     // divisor is equal to zero
inline constexpr int NumericOverflow = 1426;   // numeric overflow
inline constexpr int InvalidNumber = 1722;     // invalid number
inline constexpr int CheckViolated = 2290;     // check constraint (S.N) violated
inline constexpr int ParentKeyNotFound = 2291; // integrity constraint violated - parent ...
inline constexpr int ChildRecordFound = 2292;  // integrity constraint violated - child record found
inline constexpr int InconsistentDatatypes = 932; // inconsistent datatypes
inline constexpr int ResultTooLong = 1489;        // result of string concatenation is too long
inline constexpr int DateAddDate = 975;           // date + date not allowed

// Dates and format models.
inline constexpr int DateFormatEndsEarly = 1830;     // date format picture ends before ...
inline constexpr int InvalidMonth = 1843;            // not a valid month
inline constexpr int DayOfMonthRange = 1847;         // day of month must be between 1 and last day
inline constexpr int InvalidYear = 1841;             // (full) year must be between -4713 and ...
inline constexpr int InputTooLongForFormat = 1840;   // input value not long enough for ...
inline constexpr int NonNumericForNumeric = 1858;    // a non-numeric character was found ...
inline constexpr int DateFormat = 1861;              // literal does not match format string
inline constexpr int DateFormatNotRecognized = 1821; // date format not recognized
inline constexpr int InvalidNumberFormat = 1481;     // invalid number format model
inline constexpr int FormatCodeTwice = 1810;         // format code appears twice
inline constexpr int MeridianPrecluded = 1818;       // 'HH24' precludes use of meridian indicator
inline constexpr int NotInInputFormat = 1820;        // format code cannot appear in date input ...
inline constexpr int DayNotInMonth = 1839;           // date not valid for month specified
inline constexpr int InvalidWeekday = 1846;          // not a valid day of the week
inline constexpr int DayOfYearRange = 1848;          // day of year must be between 1 and 365 ...
inline constexpr int Hour12Range = 1849;             // hour must be between 1 and 12
inline constexpr int Hour24Range = 1850;             // hour must be between 0 and 23
inline constexpr int MinutesRange = 1851;            // minutes must be between 0 and 59
inline constexpr int SecondsRange = 1852;            // seconds must be between 0 and 59
inline constexpr int SecondsOfDayRange = 1853;       // seconds in day must be between 0 and 86399
inline constexpr int JulianDateRange = 1854;         // julian date must be between 1 and 5373484
inline constexpr int MeridianRequired = 1855;        // AM/A.M. or PM/P.M. required
inline constexpr int LengthMismatch = 1862;          // the numeric value does not match the ...
inline constexpr int InvalidNlsParameter = 12702;    // invalid NLS parameter string used in SQL ...

// Functions.
inline constexpr int ArgumentOutOfRange = 1428; // argument 'x' is out of range
inline constexpr int TrimSetTooLong = 30001;    // trim set should have only one character

// Statements and syntax.
inline constexpr int InvalidStatement = 900;      // invalid SQL statement
inline constexpr int InvalidCreate = 901;         // invalid CREATE command
inline constexpr int InvalidDatatype = 902;       // invalid datatype
inline constexpr int InvalidTableName = 903;      // invalid table name
inline constexpr int InvalidIdentifier = 904;     // invalid identifier
inline constexpr int MissingKeyword = 905;        // missing keyword
inline constexpr int MissingLeftParen = 906;      // missing left parenthesis
inline constexpr int MissingRightParen = 907;     // missing right parenthesis
inline constexpr int MissingNullKeyword = 908;    // missing NULL keyword
inline constexpr int InvalidArgumentCount = 909;  // invalid number of arguments
inline constexpr int InvalidCharacter = 911;      // invalid character
inline constexpr int AmbiguousColumn = 918;       // column ambiguously defined
inline constexpr int InvalidOption = 922;         // missing or invalid option
inline constexpr int FromNotFound = 923;          // FROM keyword not found where expected
inline constexpr int MissingInto = 925;           // missing INTO keyword
inline constexpr int MissingValues = 926;         // missing VALUES keyword
inline constexpr int MissingEquals = 927;         // missing equal sign
inline constexpr int MissingSelect = 928;         // missing SELECT keyword
inline constexpr int CommandNotEnded = 933;       // SQL command not properly ended
inline constexpr int MissingExpression = 936;     // missing expression
inline constexpr int NotSingleGroup = 937;        // not a single-group group function
inline constexpr int NotEnoughArguments = 938;    // not enough arguments for function
inline constexpr int InvalidAlter = 940;          // invalid ALTER command
inline constexpr int TableNotFound = 942;         // table or view does not exist
inline constexpr int InvalidDrop = 950;           // invalid DROP option
inline constexpr int NameInUse = 955;             // name is already used by an existing object
inline constexpr int MissingOn = 969;             // missing ON keyword
inline constexpr int MissingSet = 971;            // missing SET keyword
inline constexpr int NotGroupByExpression = 979;  // not a GROUP BY expression
inline constexpr int MissingPassword = 988;       // missing or invalid password(s)
inline constexpr int NotAllBound = 1008;          // not all variables bound
inline constexpr int BindInDdl = 1027;            // bind variables not allowed for DDL
inline constexpr int NoDataFound = 1403;          // no data found
inline constexpr int MutualOuterJoin = 1416;      // two tables cannot be outer-joined to ...
inline constexpr int SubqueryRows = 1427;         // single-row subquery returns more than one row
inline constexpr int OneOuterJoinedTable = 1468;  // a predicate may reference only one ...
inline constexpr int MissingDoubleQuote = 1740;   // missing double quote in identifier
inline constexpr int ZeroLengthIdentifier = 1741; // illegal zero-length identifier
inline constexpr int UnterminatedString = 1756;   // quoted string not properly terminated
inline constexpr int Unimplemented = 3001;        // unimplemented feature

// Sequences.
inline constexpr int CurrvalNotDefined = 8002; // sequence.CURRVAL is not yet defined ...
inline constexpr int SequenceNotFound = 2289;  // sequence does not exist

// Accounts, roles and sessions.
inline constexpr int LogonDenied = 1017;              // invalid username/password; logon denied
inline constexpr int InsufficientPrivileges = 1031;   // insufficient privileges
inline constexpr int InvalidPrivilege = 990;          // missing or invalid privilege
inline constexpr int ExecuteOnTable = 2224;           // EXECUTE privilege not allowed for tables
inline constexpr int UserNotFound = 1918;             // user 'X' does not exist
inline constexpr int RoleNotFound = 1919;             // role 'X' does not exist
inline constexpr int UserNameConflict = 1920;         // user name 'X' conflicts with ...
inline constexpr int RoleNameConflict = 1921;         // role name 'X' conflicts with ...
inline constexpr int RolePassword = 1979;             // missing or invalid password for role 'X'
inline constexpr int CannotResolveIdentifier = 12154; // TNS:could not resolve the connect ...
inline constexpr int InvalidNlsEnvironment = 12705;   // Cannot access NLS data files or ...

// The database and its files.
inline constexpr int RecursiveSql = 604;       // error occurred at recursive SQL level 1
inline constexpr int CannotCreateFile = 1119;  // error in creating database file
inline constexpr int BlockCorrupted = 1578;    // ORACLE data block corrupted
inline constexpr int UnableToExtend = 1653;    // unable to extend
inline constexpr int ReadOnlyDatabase = 16000; // database open for read-only access

// PL/SQL.
inline constexpr int NotDeclared = 6550;            // PLS-00201 identifier must be declared
inline constexpr int UnhandledException = 6510;     // PL/SQL: unhandled user-defined exception
inline constexpr int PlsqlAt = 6512;                // at line n (the PL/SQL call stack)
inline constexpr int PlsCallFailed = 6553;          // PLS-nnn in a SQL call of a function
inline constexpr int FirstApplicationError = 20000; // RAISE_APPLICATION_ERROR's first number
inline constexpr int LastApplicationError = 20999;  // and its last
} // namespace OraError

} // namespace korva::suitedb
