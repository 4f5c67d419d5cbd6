#pragma once
#include "LayoutFixtures.h"
#include "support/ShopDatabaseFixture.h"

// The shipped database with a test print view VIW_PRINT_TEST (two sales),
// its detail view VIW_PRINT_TESTD (seven lines), a view without detail
// VIW_PRINT_SOLO, and the column dictionary of the two print views.
class PrintStoreTest : public ShopDatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void Run(const QString &sql);
    // "ID:BDEFAULT" of the module's rows, by ID.
    QString Defaults(const QString &mod);
    QStringList LogLines();
    QString AddTemplate(const QString &mod, const QString &name, bool isDefault, const QByteArray &data = {});

    QStringList notices;
};

// A template of one master field line and one detail line.
ReportTemplate SaleTemplate();
