// The module loaded the way a host loads it: start-up, DBSync, the report launcher, LibExit.
#include "errors/erro.h"
#include "host/exports.h"
#include "platform/grid/grid_texts.h"
#include "platform/rtl/errors.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/language.h"
#include "platform/ui/application.h"
#include "platform/ui/scripted_message_service.h"
#include "session/data_module.h"
#include "session/environment.h"
#include "tests/module/suite_fixture.h"
#include "tests/support/scoped_environment.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>

namespace korva::test {
namespace {

// The report exports hand back no window, so the tests recognise report windows by this object
// name, both among the top-level widgets and in the message service's list of modal runs.
const QString reportWindow = QStringLiteral("F_Relatorio_Movimentacao");

// Counts the showings of report windows.
class ShowCounter : public QObject {
public:
    int shown = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Installed on the application object, the filter sees the events of every widget, hence
        // the check of the name. Counting the event is what proves a modal showing: by the time
        // the export returns that window is destroyed, so shown is 1 while reportWindowsAlive() is
        // 0.
        if (event->type() == QEvent::Show && watched->objectName() == reportWindow)
            ++shown;
        // False lets the event go on to its window; true would swallow it.
        return false;
    }
};

const QStringList lookupWindows{
    QStringLiteral("F_PesquisaGlobal"), QStringLiteral("F_PesquisaGlobal2"),
    QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("F_PesquisaGlobal5Report")};

// Finds hidden windows too, since Qt lists every top-level widget whether visible or not. A null
// result therefore means that the window does not exist, not that it is closed.
QWidget* topLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// Leaves out windows that were closed but not destroyed. Compared with reportWindowsAlive() it
// tells hiding from destroying: two modeless reports that the user closed give 0 here and 2 there.
int openReportWindows() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == reportWindow && w->isVisible())
            ++count;
    return count;
}

int reportWindowsAlive() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == reportWindow)
            ++count;
    return count;
}

// Gives each test a freshly loaded module. SetUp fills the environment that the module reads and
// then loads the library, which runs the whole start-up, so a test body begins with the start-up
// steps already recorded. The exports are called through pointers found by name, while F_Erro and
// DataModule_Library are read directly to see what those calls did.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::FormatSettings settings = rtl::formatSettings();
        // A format that start-up must replace. The observer adds the format in force to each step,
        // so the recorded steps show exactly when it changes to dd/mm/yyyy.
        settings.shortDateFormat = QStringLiteral("yyyy-mm-dd");
        rtl::setFormatSettings(settings);
        const QString ini = folder.filePath(QStringLiteral("korva_movimentacao.ini"));
        writeFile(ini, QStringLiteral("[connection]\nserver_name=%1\nuser_name=demo\npassword=%2\n"
                                      "role_password=%3\n")
                           .arg(suiteDatabasePath(), QString::fromLatin1(userPassword),
                                QString::fromLatin1(rolePassword))
                           .toUtf8());
        // Everything here has to be set before load(), because start-up runs inside dlopen and
        // takes its settings file, message service, clock and observer from this object.
        auto& env = moduleEnvironment();
        env.executableFolder = folder.path();
        env.settingsFile = ini;
        // The module receives ownership of the service; the fixture keeps a plain pointer to read
        // its record. A second load() runs the factory again and points messages at the new
        // service, whose record starts empty.
        env.messageService = [this] {
            auto scripted = std::make_unique<ui::ScriptedMessageService>();
            messages = scripted.get();
            return scripted;
        };
        // Reads the member at each call, so a test may change workstation after start-up and the
        // module sees the new time.
        env.workstationClock = [this] { return workstation; };
        // Records entries such as "F_Erro@yyyy-mm-dd": the step, then the short date format at
        // that moment.
        env.lifecycleObserver = [this](const QString& step) {
            steps << step + u'@' + rtl::formatSettings().shortDateFormat;
        };
        qApp->installEventFilter(&shows);
        load();
    }

    // Unloads first, while the environment's functions are still there for module code that runs
    // on the way out. They capture this fixture, so they are cleared before it is destroyed.
    void TearDown() override {
        unload();
        qApp->removeEventFilter(&shows);
        moduleEnvironment() = {};
    }

    void load() {
        // RTLD_NOW resolves every symbol at once, so an undefined one fails here with a message
        // rather than in the middle of a test. RTLD_LOCAL keeps the module's symbols from serving
        // libraries loaded later.
        library = dlopen(KORVA_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        dbSync = reinterpret_cast<KorvaDBSyncFunction>(dlsym(library, "DBSync"));
        executa = reinterpret_cast<KorvaExecutaRelatorioFunction>(
            dlsym(library, "executa_relatorio_movimentacao"));
        libExit = reinterpret_cast<KorvaLibExitFunction>(dlsym(library, "LibExit"));
        ultimoErro = reinterpret_cast<KorvaUltimoErroFunction>(dlsym(library, "UltimoErro"));
        // A failed assertion leaves only load(). When SetUp made the call, GoogleTest then skips
        // the test body as well.
        ASSERT_TRUE(dbSync && executa && libExit && ultimoErro);
    }

    void unload() {
        // Lets a test unload the module itself; the call from TearDown then does nothing.
        if (!library)
            return;
        dlclose(library);
        library = nullptr;
        // dlclose only drops a reference, so the unload has to be checked. With RTLD_NOLOAD
        // nothing is loaded: a handle comes back only if the library is still resident, in which
        // case its static state would leak into the next load.
        EXPECT_EQ(dlopen(KORVA_MODULE_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
        EXPECT_EQ(ui::Application::current(), nullptr);
    }

    // Copies the text at once, so the result does not depend on the exported buffer after a later
    // call. The tests take an empty string as the sign that the last export succeeded.
    QString lastError() const { return QString::fromUtf8(ultimoErro()); }
    QStringList parameters() const { return DataModule_Library->Database1.params(); }
    int language() const { return DataModule_Library->siLangDispatcher_Main.activeLanguage(); }

    // A fresh machine's environment: the system names no locale, so the user's language decides.
    ScopedEnvironment environment = ScopedEnvironment::withoutLocale();
    // A new folder for each test, so a translation file or report written by one test is not found
    // by the next.
    QTemporaryDir folder;
    void* library = nullptr;
    KorvaDBSyncFunction dbSync = nullptr;
    KorvaExecutaRelatorioFunction executa = nullptr;
    KorvaLibExitFunction libExit = nullptr;
    KorvaUltimoErroFunction ultimoErro = nullptr;
    ui::ScriptedMessageService* messages = nullptr;
    // A fixed noon. Tests that need agreeing clocks set the server's clock to this value, and the
    // clock cases place the server before or after it.
    rtl::DateTime workstation = rtl::DateTime::fromParts(2024, 6, 10, 12, 0, 0);
    QStringList steps;
    ShowCounter shows;
};

TEST_F(ModuleTest,
       StartUpMakesTheLookupsAndTheErrorDialogThenTheDataModuleThenSetsTheShortDateFormat) {
    // Nothing is called before this check: SetUp's load alone produced the eight steps. The date
    // format changes only in the last one, after every window and the data module exist.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("GridStartUp@yyyy-mm-dd"),
                                  QStringLiteral("F_PesquisaGlobal@yyyy-mm-dd"),
                                  QStringLiteral("F_PesquisaGlobal2@yyyy-mm-dd"),
                                  QStringLiteral("F_PesquisaGlobal5@yyyy-mm-dd"),
                                  QStringLiteral("F_PesquisaGlobal5Report@yyyy-mm-dd"),
                                  QStringLiteral("F_Erro@yyyy-mm-dd"),
                                  QStringLiteral("DataModule_Library@yyyy-mm-dd"),
                                  QStringLiteral("ShortDateFormat@dd/mm/yyyy")}));
    // The lookup windows are created in advance but must stay hidden until something opens them.
    for (const QString& name : lookupWindows) {
        QWidget* window = topLevel(name);
        ASSERT_NE(window, nullptr) << name.toStdString();
        EXPECT_FALSE(window->isVisible()) << name.toStdString();
    }
    EXPECT_EQ(grid::startedUnits(), QStringList{QStringLiteral("GridTexts")});
    // A local copy: the global may change under the calls below, as far as the compiler knows.
    const TF_Erro* erro = F_Erro.data();
    ASSERT_NE(erro, nullptr);
    EXPECT_FALSE(erro->isVisible());
    EXPECT_EQ(erro->parent(), nullptr) << "a top-level window owned by the application object";
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_EQ(data::Session::defaultSession().findDatabase(QStringLiteral("data_base")),
              &DataModule_Library->Database1);
    // Start-up registers the database and fills its parameters from the settings file without
    // connecting. A connection comes only with DBSync or with the first report.
    EXPECT_FALSE(DataModule_Library->Database1.connected());
    EXPECT_TRUE(parameters().contains(QStringLiteral("SERVER NAME=") + suiteDatabasePath()));
    EXPECT_FALSE(DataModule_Library->cxLocalizer.active()) << "no translation file";
    EXPECT_TRUE(messages->messages().empty());
}

TEST_F(ModuleTest, AFaultyTranslationFileIsReportedAndStartUpGoesOn) {
    // The translation file is read during start-up, so the module loaded by SetUp has to go before
    // the file is written and the module is loaded again.
    unload();
    writeFile(folder.filePath(QStringLiteral("traducaodevexpress.ini")), "not a translation\n");
    steps.clear();
    load();
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].kind, ui::MessageKind::Error);
    // All eight steps of a normal start-up, counted from the clear above: the bad file costs one
    // error message and none of the later steps.
    EXPECT_EQ(steps.size(), 8);
    ASSERT_NE(DataModule_Library, nullptr);
    EXPECT_FALSE(DataModule_Library->cxLocalizer.active());
    EXPECT_EQ(grid::text(grid::texts::noDataKey, grid::texts::noDataBuiltIn),
              QStringLiteral("<Nenhum dado para exibir>"))
        << "the built-in text in the user's language";
}

TEST_F(ModuleTest, TheGridTextsComeFromTheTranslationFileUntilLibExit) {
    unload();
    // Both sections name the same key, so the result shows which one was chosen: "<Nenhum
    // registro>" comes from the Portuguese section. The checked text is left out on purpose to
    // exercise the fallback for a single key.
    writeFile(folder.filePath(QStringLiteral("traducaodevexpress.ini")),
              "[English]\nGridNoDataInfoText=<No data>\n"
              "[Portuguese]\nGridNoDataInfoText=<Nenhum registro>\n");
    load();
    EXPECT_EQ(grid::text(grid::texts::noDataKey, grid::texts::noDataBuiltIn),
              QStringLiteral("<Nenhum registro>"));
    EXPECT_EQ(grid::text(grid::texts::checkedKey, grid::texts::checkedBuiltIn),
              QStringLiteral("Marcado"))
        << "a text the file does not name keeps its built-in form, in the user's language";
    libExit();
    // After LibExit the same key gives the built-in text again, so the file's texts do not outlive
    // the module's release.
    EXPECT_EQ(grid::text(grid::texts::noDataKey, grid::texts::noDataBuiltIn),
              QStringLiteral("<Nenhum dado para exibir>"));
}

// With no locale named by the system, LANGUAGE gives the separators, Qt's own texts, the grid's
// texts and the conversion messages; the overrides still give the separators.
TEST_F(ModuleTest, TheUsersLanguageDecidesWhereTheSystemNamesNoLocale) {
    struct Case {
        const char* language;
        char16_t decimal;
        char16_t thousands;
        const char* cancel;
        const char* noData;
        const char* conversion;
    };
    const Case cases[] = {
        {"1", u',', u'.', "Cancelar", "<Nenhum dado para exibir>",
         "'1a' não é um valor inteiro válido"},
        {"2", u',', u'.', "Cancelar", "<No hay datos para mostrar>",
         "'1a' no es un valor entero válido"},
        {"3", u'.', u',', "Cancel", "<No data to display>", "'1a' is not a valid integer value"},
    };
    // One connection serves all the cases, so each DBSync must also undo the language set by the
    // one before it.
    HostConnection host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        host.leaveRow(QStringLiteral("*BDE*LANGUAGE"), QString::fromLatin1(c.language), 1);
        dbSync(nullptr, host.handle(), nullptr);
        ASSERT_EQ(lastError(), QString());
        EXPECT_EQ(rtl::formatSettings().decimalSeparator, QChar(c.decimal));
        EXPECT_EQ(rtl::formatSettings().thousandSeparator, QChar(c.thousands));
        // The sample has two groups of thousands and one decimal digit, so both separators and the
        // padding show: "1.177.390,70" for languages 1 and 2, "1,177,390.70" for language 3.
        EXPECT_EQ(rtl::formatFloat(QStringLiteral("#,0.00"), 1177390.7),
                  QStringLiteral("1") + QChar(c.thousands) + QStringLiteral("177") +
                      QChar(c.thousands) + QStringLiteral("390") + QChar(c.decimal) +
                      QStringLiteral("70"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                  QString::fromUtf8(c.cancel));
        EXPECT_EQ(grid::text(grid::texts::noDataKey, grid::texts::noDataBuiltIn),
                  QString::fromUtf8(c.noData));
        EXPECT_EQ(rtl::conversionMessage(rtl::Conversion::Integer, QStringLiteral("1a")),
                  QString::fromUtf8(c.conversion));
    }
    // Language 1 alone would give a decimal comma, as its case above shows, so the point found
    // after the next DBSync can only come from the override.
    qputenv("KORVA_DECIMAL_SEPARATOR", ".");
    qputenv("KORVA_THOUSAND_SEPARATOR", ",");
    host.leaveRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("1"), 1);
    dbSync(nullptr, host.handle(), nullptr);
    EXPECT_EQ(rtl::formatSettings().decimalSeparator, QChar(u'.')) << "the override wins";
    EXPECT_EQ(rtl::formatSettings().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
}

TEST_F(ModuleTest, DBSyncTwiceMovesToTheSecondHandleWithoutClosingTheFirst) {
    HostConnection first(QStringLiteral("Host_A"));
    HostConnection second(QStringLiteral("Host_B"));
    // Different languages in the two sessions show which session's rows DBSync read.
    first.leaveRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
    second.leaveRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);

    dbSync(nullptr, first.handle(), nullptr);
    EXPECT_EQ(lastError(), QString());
    EXPECT_EQ(DataModule_Library->Database1.handle(), first.handle());
    EXPECT_EQ(language(), 2);

    dbSync(nullptr, second.handle(), nullptr);
    EXPECT_EQ(DataModule_Library->Database1.handle(), second.handle());
    EXPECT_EQ(language(), 3);
    // The list is replaced, not extended: nothing of the first session's LANGUAGE=2 remains.
    EXPECT_EQ(parameters(), QStringList{QStringLiteral("LANGUAGE=3")});
    // The module only borrows a host's handle. Moving to another one must leave the first
    // connection open and able to run statements, though its parameter rows were consumed.
    EXPECT_TRUE(first.database().connected());
    EXPECT_NO_THROW(first.run(QStringLiteral("select 1 from dual")));
    EXPECT_TRUE(first.rowNames().isEmpty());

    // The rows were consumed: the same handle again gives an empty list and language 1.
    dbSync(nullptr, second.handle(), nullptr);
    EXPECT_TRUE(parameters().isEmpty());
    EXPECT_EQ(language(), 1);
}

TEST_F(ModuleTest, DBSyncWithANullHandleReadsOnAnOwnConnectionAndClosesIt) {
    // Drops what was recorded earlier, so that the count below covers this DBSync alone.
    recordedStatements().clear();
    dbSync(nullptr, nullptr, nullptr);
    EXPECT_EQ(lastError(), QString());
    const QStringList sql = recordedSql();
    // Three statements that follow every connect, then one that reads the session rows and one
    // that deletes them.
    ASSERT_EQ(sql.size(), 5);
    EXPECT_EQ(sql.mid(0, 3), afterConnectStatements());
    EXPECT_TRUE(sql[3].startsWith(QStringLiteral("select * from korva.korva_session")));
    EXPECT_TRUE(sql[4].startsWith(QStringLiteral("delete korva.korva_session")));
    EXPECT_FALSE(DataModule_Library->Database1.connected());
    EXPECT_TRUE(parameters().isEmpty()) << "a new server session has no rows";
    EXPECT_EQ(language(), 1);
}

TEST_F(ModuleTest, DBSyncWithAHandleTheSessionDidNotIssueFailsClearly) {
    // A valid address that no session issued, so the refusal must come from a check of the handle
    // and not from its being null.
    int notAHandle = 0;
    dbSync(nullptr, &notAHandle, nullptr);
    EXPECT_TRUE(lastError().contains(QStringLiteral("Invalid connection handle")))
        << lastError().toStdString();
    // DBSync installed the error dialog before it attached: the dialog shows the failure.
    EXPECT_TRUE(messages->messages().empty());
    ASSERT_EQ(messages->modalRuns(), std::vector<QString>{QStringLiteral("F_Erro")});
    const TF_Erro* erro = F_Erro.data();
    ASSERT_NE(erro, nullptr);
    // The dialog keeps the technical message exactly as UltimoErro reports it, while its memo
    // shows the same text without surrounding blanks.
    EXPECT_EQ(erro->mensagemTecnica(), lastError());
    EXPECT_EQ(erro->memoText(), lastError().trimmed());
}

TEST_F(ModuleTest, ErrorsGoToTheStandardBoxBeforeDBSyncAndToTheErrorDialogAfter) {
    executa(nullptr, 1); // no DBSync yet: the module's own connection reads the clock
    ASSERT_EQ(lastError(), QString());
    // Drops whatever the report call recorded, so that only the error raised next is counted.
    messages->clearRecord();
    ui::Application::current()->handleException(rtl::Error(QStringLiteral("ORA-01403: x")));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(messages->modalRuns().empty());

    HostConnection host;
    dbSync(nullptr, host.handle(), nullptr);
    ASSERT_EQ(lastError(), QString());
    messages->clearRecord();
    ui::Application::current()->handleException(rtl::Error(QStringLiteral("ORA-01403: x")));
    EXPECT_TRUE(messages->messages().empty());
    EXPECT_EQ(messages->modalRuns(), std::vector<QString>{QStringLiteral("F_Erro")});
    // The error dialog shows a readable text in place of the database's code; the standard box is
    // only checked for its kind.
    EXPECT_EQ(F_Erro->memoText(), QStringLiteral("Nenhum registro encontrado."));

    libExit();
    messages->clearRecord();
    ui::Application::current()->handleException(rtl::Error(QStringLiteral("ORA-01403: x")));
    // LibExit destroys the error dialog but not the application object, which must then handle
    // errors by itself again.
    EXPECT_EQ(messages->messages().size(), 1u) << "the standard error box again";
    EXPECT_TRUE(messages->modalRuns().empty());
}

TEST_F(ModuleTest, SessionParametersThroughDBSync) {
    struct Case {
        const char* name;
        std::vector<SessionRow> rows;
        QStringList params;
        int language;
    };
    // The marker *BDE* must begin the name and is removed wherever it occurs, so "*BDE*A*BDE*B"
    // becomes AB while "X*BDE*LANGUAGE" is ignored. Rows follow their number, and the first of two
    // equal names decides: LANGUAGE=1 wins over LANGUAGE=2 although it was left second. A missing,
    // null or non-numeric language gives 1, but 0 and 9 are taken as they are.
    const Case cases[] = {
        {"no rows", {}, {}, 1},
        {"marker twice", {{"*BDE*A*BDE*B", QStringLiteral("x"), 1}}, {QStringLiteral("AB=x")}, 1},
        {"character before the marker", {{"X*BDE*LANGUAGE", QStringLiteral("3"), 1}}, {}, 1},
        {"null value", {{"*BDE*LANGUAGE", std::nullopt, 1}}, {QStringLiteral("LANGUAGE=")}, 1},
        {"two rows of one name",
         {{"*BDE*LANGUAGE", QStringLiteral("2"), 2}, {"*BDE*LANGUAGE", QStringLiteral("1"), 1}},
         {QStringLiteral("LANGUAGE=1"), QStringLiteral("LANGUAGE=2")},
         1},
        {"English", {{"*BDE*LANGUAGE", QStringLiteral("3"), 1}}, {QStringLiteral("LANGUAGE=3")}, 3},
        {"zero", {{"*BDE*LANGUAGE", QStringLiteral("0"), 1}}, {QStringLiteral("LANGUAGE=0")}, 0},
        {"nine", {{"*BDE*LANGUAGE", QStringLiteral("9"), 1}}, {QStringLiteral("LANGUAGE=9")}, 9},
        {"abc", {{"*BDE*LANGUAGE", QStringLiteral("abc"), 1}}, {QStringLiteral("LANGUAGE=abc")}, 1},
        {"absent",
         {{"*BDE*DEFAULT COMPANY", QStringLiteral("7"), 1}},
         {QStringLiteral("DEFAULT COMPANY=7")},
         1},
    };
    HostConnection host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A language that no case expects, so a result of 1 proves that DBSync set the default and
        // did not merely keep the old value.
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(5);
        host.leaveRows(c.rows);
        dbSync(nullptr, host.handle(), nullptr);
        EXPECT_EQ(lastError(), QString());
        EXPECT_EQ(parameters(), c.params);
        EXPECT_EQ(language(), c.language);
        // Empties the table, so a row that DBSync left behind cannot reach the next case.
        host.run(QStringLiteral("delete korva.korva_session"));
    }
}

TEST_F(ModuleTest, LibExitReleasesInOrderOnceAndLaterCallsFailClearly) {
    steps.clear();
    libExit();
    EXPECT_EQ(lastError(), QString());
    // Objects go in the order in which they were made, with the grid's shutdown last.
    // F_PesquisaGlobal5Report has no entry because LibExit leaves it alive.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("F_PesquisaGlobal@dd/mm/yyyy"),
                                  QStringLiteral("F_PesquisaGlobal2@dd/mm/yyyy"),
                                  QStringLiteral("F_PesquisaGlobal5@dd/mm/yyyy"),
                                  QStringLiteral("F_Erro@dd/mm/yyyy"),
                                  QStringLiteral("DataModule_Library@dd/mm/yyyy"),
                                  QStringLiteral("GridShutDown@dd/mm/yyyy")}));
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(data::Session::defaultSession().findDatabase(QStringLiteral("Data_Base")), nullptr);
    // Exactly one lookup window may still be found: the comparison is true on both sides for
    // F_PesquisaGlobal5Report and false on both sides for the other three.
    for (const QString& name : lookupWindows)
        EXPECT_EQ(topLevel(name) != nullptr, name == QLatin1String("F_PesquisaGlobal5Report"))
            << name.toStdString();
    EXPECT_TRUE(grid::startedUnits().isEmpty());

    libExit();
    EXPECT_EQ(lastError(), QString());
    EXPECT_EQ(steps.size(), 6) << "the second LibExit destroys nothing";

    HostConnection host;
    // The modal report, the modeless report and DBSync each need the released data module. After
    // LibExit each must answer with an error naming LibExit and show it in the standard box, as
    // the error dialog is gone.
    const std::function<void()> calls[] = {
        [&] { executa(nullptr, 1); },
        [&] { executa(nullptr, 0); },
        [&] { dbSync(nullptr, host.handle(), nullptr); },
    };
    for (const auto& call : calls) {
        messages->clearRecord();
        call();
        EXPECT_TRUE(lastError().contains(QStringLiteral("LibExit"))) << lastError().toStdString();
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->messages()[0].kind, ui::MessageKind::Error);
    }
    EXPECT_EQ(reportWindowsAlive(), 0);
    unload();
    EXPECT_EQ(topLevel(QStringLiteral("F_PesquisaGlobal5Report")), nullptr)
        << "the multi-select dialog goes with the application object";
}

struct ClockCase {
    const char* name;
    // Positive when the server's clock is ahead of the workstation's, negative when it is behind.
    long long serverAheadSeconds;
    bool modal;
    bool shown;
};

// GoogleTest finds this overload through the namespace of ClockCase and prints the case's name in
// failures; without it the raw bytes of the struct would appear.
void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

class ClockCheckTest : public ModuleTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockCheckTest, AModalReportNeedsClocksWithinThreeHours) {
    const ClockCase& c = GetParam();
    HostConnection host;
    dbSync(nullptr, host.handle(), nullptr);
    // DateTime counts in days, so the seconds are divided by 86400: 10800 seconds are 0.125 of a
    // day and move the server from 12:00 to 15:00. The clock belongs to the host's session, which
    // the report reads because DBSync attached it first.
    host.session().setClockFixed(rtl::DateTime::fromDays(
        workstation.days() + static_cast<double>(c.serverAheadSeconds) / 86400.0));

    executa(nullptr, c.modal ? 1 : 0);
    EXPECT_EQ(lastError(), QString());
    EXPECT_EQ(shows.shown, c.shown ? 1 : 0);
    const bool warned = !messages->messages().empty();
    // A report is either shown or answered with the warning, never both and never neither. The
    // refusal is not an error: UltimoErro stays empty.
    EXPECT_EQ(warned, !c.shown);
    if (warned) {
        EXPECT_EQ(messages->messages()[0].kind, ui::MessageKind::Warning);
        EXPECT_EQ(messages->messages()[0].text,
                  QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        EXPECT_EQ(messages->messages()[0].buttons,
                  std::vector<ui::ModalResult>{ui::ModalResult::Ok});
    }
    EXPECT_EQ(messages->modalRuns().size(), c.modal && c.shown ? 1u : 0u);
    // A modal call leaves no window whether it ran or was refused, so both outcomes expect 0 here;
    // the count of showings above tells them apart.
    EXPECT_EQ(reportWindowsAlive(), c.modal ? 0 : 1)
        << "a modal window is destroyed, a modeless one stays";
    EXPECT_EQ(openReportWindows(), c.modal ? 0 : 1);
}

constexpr long long threeHours = 3 * 60 * 60;

// The limit itself is allowed: 10800 seconds either way show the window and 10801 do not. The
// modeless cases differ by 30 hours and are still shown, because only a modal report depends on
// the clocks.
INSTANTIATE_TEST_SUITE_P(
    Differences, ClockCheckTest,
    ::testing::Values(ClockCase{"ServerExactlyThreeHoursAhead", threeHours, true, true},
                      ClockCase{"ServerExactlyThreeHoursBehind", -threeHours, true, true},
                      ClockCase{"ServerOneSecondMoreAhead", threeHours + 1, true, false},
                      ClockCase{"WorkstationOneSecondMoreAhead", -threeHours - 1, true, false},
                      ClockCase{"SameTime", 0, true, true},
                      ClockCase{"ModelessFarAhead", 10 * threeHours, false, true},
                      ClockCase{"ModelessFarBehind", -10 * threeHours, false, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(ModuleTest, EachModalCallHasItsOwnWindowAndModelessOnesStayUntilUnload) {
    HostConnection host;
    host.session().setClockFixed(workstation);
    dbSync(nullptr, host.handle(), nullptr);
    executa(nullptr, 1);
    executa(nullptr, 2); // any nonzero value is modal
    EXPECT_EQ(messages->modalRuns(), (std::vector<QString>{reportWindow, reportWindow}));
    EXPECT_EQ(reportWindowsAlive(), 0);

    executa(nullptr, 0);
    executa(nullptr, 0);
    EXPECT_EQ(openReportWindows(), 2);
    // Qt returns the list by value, so closing windows inside the loop does not disturb the
    // iteration.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == reportWindow)
            w->close();
    EXPECT_EQ(reportWindowsAlive(), 2) << "closing hides a modeless window";
    libExit();
    // LibExit does not touch modeless report windows, even hidden ones; they are destroyed only
    // when the module is unloaded.
    EXPECT_EQ(reportWindowsAlive(), 2);
    unload();
    EXPECT_EQ(reportWindowsAlive(), 0);
}

TEST_F(ModuleTest, BeforeDBSyncTheReportUsesAnOwnConnection) {
    // No host session exists here whose clock could be fixed. The fixed 2024 time would be too far
    // from the server's clock for a modal report, so the workstation uses the present time.
    workstation = rtl::DateTime::now();
    executa(nullptr, 1);
    EXPECT_EQ(lastError(), QString());
    EXPECT_EQ(messages->modalRuns().size(), 1u);
    EXPECT_TRUE(DataModule_Library->Database1.ownsConnection());
}

TEST_F(ModuleTest, AReportRequestIsCheckedAsTheWindowChecksItAndWrittenWithoutAWindow) {
    HostConnection host;
    host.session().setClockFixed(workstation);
    dbSync(nullptr, host.handle(), nullptr);
    const auto gera =
        reinterpret_cast<KorvaGeraRelatorioFunction>(dlsym(library, "gera_relatorio_movimentacao"));
    ASSERT_NE(gera, nullptr);
    const QString pdf = folder.filePath(QStringLiteral("relatorio.pdf"));
    // The request holds only a pointer to the file name, so these bytes must live as long as any
    // request made below.
    const QByteArray pdfName = pdf.toUtf8();
    const int grupo = 1;
    // Builds a complete, acceptable request each time. Every case then spoils it in one respect,
    // so the message it gets belongs to that change alone.
    const auto pedido = [&] {
        KorvaPedidoRelatorio p{};
        // The size tells the module which layout the caller was built with; one byte less is
        // already refused as incomplete.
        p.tamanho = sizeof p;
        p.dataInicial = rtl::DateTime::fromParts(2024, 1, 1, 0, 0, 0).days();
        p.dataFinal = rtl::DateTime::fromParts(2024, 12, 31, 0, 0, 0).days();
        p.operacao = 'T';
        p.custoMedio = 1;
        p.arquivo = pdfName.constData();
        return p;
    };
    struct Case {
        const char* what;
        std::function<void(KorvaPedidoRelatorio&)> change;
        const char* message;
    };
    const char* incompleto = "Pedido de relatório incompleto.";
    const Case refused[] = {
        {"a request of an older caller", [](auto& p) { p.tamanho -= 1; }, incompleto},
        {"no output", [](auto& p) { p.arquivo = nullptr; }, incompleto},
        {"groups without their codes", [](auto& p) { p.quantidadeGrupos = 2; }, incompleto},
        {"an unknown kind of movement", [](auto& p) { p.operacao = 'X'; },
         "Tipo de movimento desconhecido."},
        {"a reversed period", [](auto& p) { std::swap(p.dataInicial, p.dataFinal); },
         "A data inicial é posterior à data final."},
        {"an unknown material", [](auto& p) { p.material = 999999; }, "Material Inválido"},
        {"an unknown family", [](auto& p) { p.familia = 999999; }, "Familia Inválido"},
        {"groups without a family",
         [&](auto& p) {
             // The count and the codes agree here, so the request passes the check for
             // completeness and is refused only because no family is chosen.
             p.grupos = &grupo;
             p.quantidadeGrupos = 1;
         },
         "Grupos só podem ser escolhidos numa família."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        KorvaPedidoRelatorio p = pedido();
        c.change(p);
        EXPECT_EQ(gera(nullptr, &p), KORVA_RELATORIO_RECUSADO);
        EXPECT_EQ(lastError(), QString::fromUtf8(c.message));
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_TRUE(messages->messages().empty()) << "a refusal is the caller's to show";
        EXPECT_TRUE(messages->modalRuns().empty());
    }
    EXPECT_EQ(gera(nullptr, nullptr), KORVA_RELATORIO_RECUSADO);

    // Clocks too far apart are refused as they are for a modal window.
    host.session().setClockFixed(rtl::DateTime::fromDays(workstation.days() + 1));
    KorvaPedidoRelatorio p = pedido();
    EXPECT_EQ(gera(nullptr, &p), KORVA_RELATORIO_RECUSADO);
    EXPECT_EQ(lastError(),
              QStringLiteral("Data/hora do servidor é muito diferente do computador local."));

    host.session().setClockFixed(workstation);
    // The very request just refused is now accepted, so only the clock stood in its way.
    EXPECT_EQ(gera(nullptr, &p), KORVA_RELATORIO_GRAVADO) << qPrintable(lastError());
    EXPECT_EQ(lastError(), QString());
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The signature with which a PDF file begins; finding it shows that a document was written and
    // not just an empty file.
    EXPECT_TRUE(written.read(5) == "%PDF-");
    EXPECT_EQ(shows.shown, 0) << "no window is shown";
    EXPECT_EQ(reportWindowsAlive(), 0);
    EXPECT_TRUE(messages->modalRuns().empty());
}

} // namespace
} // namespace korva::test
