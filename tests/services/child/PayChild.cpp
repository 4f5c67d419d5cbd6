// A till that pays one order against the fake peer, to be killed at a
// chosen point by the crash-point test; or, with "reconcile", the next
// program start asking the open trades again.
//   test_paychild pay <alipay|wxpay|pavlen> <trade number> [statement text to stop at]
//   test_paychild reconcile
// The program folder is TESSVIK_HOME. At the stop statement the program
// prints "stopped" and waits for its end, before that statement runs.
#include "core/data/AccountOptions.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "services/PayFlow.h"
#include "services/PayJournal.h"
#include "services/PayReconcile.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

bool OpenShopDatabase()
{
    ShopDatabase::RegisterRoutines();
    CreateGlobals();
    MainConn->ClearParams();
    MainConn->Tag = 1;
    MainConn->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    MainConn->SetParam(QStringLiteral("Database"), QLatin1String(ShopDatabase::kName));
    MainConn->Open();
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
    AppInfo.Insert(QStringLiteral("CODE"), QStringLiteral("001"));
    return LoadAccopt();
}

void StopAt(const QString &statement)
{
    MainConn->SetStatementObserver([statement](const QString &sql, const QStringList &) {
        if (!sql.contains(statement, Qt::CaseInsensitive))
            return;
        std::puts("stopped");
        std::fflush(stdout);
        for (;;)
            pause();
    });
}

int Pay(QCoreApplication &app, const QStringList &args)
{
    const std::optional<PayService> service = PayJournal::ServiceOf(args.value(2));
    if (!service)
        return 2;
    if (args.size() > 4)
        StopAt(args.value(4));
    PayOrder order;
    order.service = *service;
    order.tradeNo = args.value(3);
    Currency::Parse(QStringLiteral("12.5"), order.amount);
    order.userKey = QStringLiteral("28763443825664394");
    order.title = QStringLiteral("商品消费");
    PayFlow flow(order, CurrentPayClock());
    QObject::connect(&flow, &PayFlow::Finished, &app, [&app](bool done) { app.exit(done ? 0 : 1); });
    QTimer::singleShot(0, &flow, &PayFlow::Start);
    return app.exec();
}

}   // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (!OpenShopDatabase())
        return 3;
    if (args.value(1) == QLatin1String("pay"))
        return Pay(app, args);
    if (args.value(1) != QLatin1String("reconcile"))
        return 2;
    ReconcileOpenTrades(&app, [&app] { app.exit(0); });
    return app.exec();
}
