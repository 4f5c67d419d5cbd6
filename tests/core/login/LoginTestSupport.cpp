/*
 * Helpers for the login tests. ModalScript polls every 10 ms for the active modal window: it
 * records and accepts message boxes, hands other modals to scripted steps, and hides any modal
 * left over. OpenModal wraps one form shown modally in such a script. The other helpers seed and
 * read the shop database through MainConn and set up the fixtures. The timer callback and the
 * accessors share one State, so a script must exist before the modal it answers opens.
 */
#include "LoginTestSupport.h"

#include "core/data/Config.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/shell/Forms.h"
#include "database/ShopDatabase.h"
#include "platform/base/SqlLiteral.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlTypes.h"
#include "support/FormDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

// Held through a shared_ptr; the timer lives inside it, so the callback, which keeps only a raw
// pointer, goes with it.
struct ModalScript::State {
    QList<Step> steps;
    QStringList messages;
    QStringList unexpected;
    // Every modal answered so far: an outer dialog shows again when an inner
    // one closes, and must not count as a new one.
    QList<QPointer<QWidget>> handled;
    QTimer timer;
};

ModalScript::ModalScript(QList<Step> steps) : state_(std::make_shared<State>())
{
    state_->steps = std::move(steps);
    State *state = state_.get();
    // Each tick looks only at the topmost modal; one already in handled is skipped until another
    // comes on top.
    QObject::connect(&state->timer, &QTimer::timeout, [state] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || state->handled.contains(modal))
            return;
        state->handled << modal;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            state->messages << box->text();
            box->accept();
        } else if (!state->steps.isEmpty()) {
            const Step step = state->steps.takeFirst();
            QPointer<QWidget> target = modal;
            // Deferred to the event loop so a step that opens its own modal does not block inside
            // this tick; the timer keeps firing in that nested loop, and target guards against the
            // form being gone before the step runs.
            QTimer::singleShot(0, modal, [step, target] {
                if (target)
                    step(target);
            });
        } else {
            // No step left: the name is recorded and the window hidden rather than left waiting.
            state->unexpected << modal->objectName();
            modal->hide();
        }
    });
    // Starts at construction, so the script must be built before the modal it should answer opens.
    state->timer.start(10);
}

ModalScript::~ModalScript() = default;

QStringList ModalScript::messages() const
{
    return state_->messages;
}

void ModalScript::stop()
{
    state_->timer.stop();
}

QStringList ModalScript::unexpected() const
{
    return state_->unexpected;
}

std::unique_ptr<ModalScript> OpenModal(const QString &className, ModalScript::Step step)
{
    auto script = std::make_unique<ModalScript>(QList<ModalScript::Step>{std::move(step)});
    ShowFormModal(className);
    // Stopped so later modals in the same test are not answered by this script while the caller
    // still holds it to read its messages.
    script->stop();
    return script;
}

void AddOperator(const QString &id, const QString &code, const QString &name, const QString &password, bool stopped,
                 const QString &shopId)
{
    // Each value goes in as a quoted literal; the password goes through PasswordHashSql, and
    // stopped becomes ISSTOP 1 or 0.
    MainConn->Direct().execute(
        QStringLiteral("insert into T_L_EMPLOY(ID,CODE,NAME,PASSWORD,ISSTOP,T_L_SHOP_ID) values(") + QuotedStr(id) + ','
        + QuotedStr(code) + ',' + QuotedStr(name) + ',' + PasswordHashSql(password) + ',' + (stopped ? "1" : "0") + ','
        + QuotedStr(shopId) + ')');
}

QStringList LogRows(const QString &employeeId)
{
    const ResultSet rows = MainConn->Direct().query(
        QStringLiteral("select LOGTYPE, DESCRIPTION from T_L_LOG where T_L_EMPLOY_ID=") + QuotedStr(employeeId)
        + QStringLiteral(" order by CREATEDATE"));
    QStringList result;
    for (const auto &row : rows.rows)
        result << row.value(0).toString() + ':' + row.value(1).toString();
    return result;
}

void FreshProgramFolderTest::SetUp()
{
    // The routine catalogue is global to the process, so only the first test that finds it missing
    // registers it.
    if (!RoutineCatalog::global().find(ShopDatabase::kName))
        ShopDatabase::RegisterRoutines();
    QDir().mkpath(home.file("Data"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/") + ShopDatabase::kShippedFile,
                            home.file(QStringLiteral("Data/") + ShopDatabase::kShippedFile)));
    // The copy is made owner read/write whatever permissions the built file had, so the test can
    // write to it.
    QFile::setPermissions(home.file(QStringLiteral("Data/") + ShopDatabase::kShippedFile),
                          QFile::ReadOwner | QFile::WriteOwner);
    QFile config(home.file("Config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[Version]\nbSingle=1\n");
    config.close();
    CreateGlobals();
    // CreateGlobals provides MainConn; closing it and clearing its parameters leaves the database
    // unattached.
    MainConn->Close();
    MainConn->ClearParams();
    // AppInfo is global, so these keys are emptied before LoadConfig; otherwise an earlier test's
    // operator would show through.
    for (const char *key : {"UserID", "CODE", "UserName", "T_L_SHOP_ID", "T_L_SHOP_NAME", "Password"})
        AppInfo.Insert(QLatin1String(key), QString());
    LoadConfig();
}

void FreshProgramFolderTest::TearDown()
{
    // A test's observer may capture its locals by reference, so it is removed before they are
    // gone.
    MainConn->SetStatementObserver(nullptr);
    MainConn->Close();
}

void OperatorTest::SetUp()
{
    ShopDatabaseTest::SetUp();
    AddOperator("E2", "002", QString::fromUtf8("张三"), "Abc");
    AppInfo.Insert("UserID", "E2");
}
