#pragma once
// A table of procedure calls that must each be refused with a text and
// leave every row as it was.
#include "platform/sqlengine/SqlConnection.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>

struct RefusedCall {
    const char *what;
    QString call;
    QString refusal;   // part of the error text
};

inline void ExpectEachRefused(SqlConnection &db, std::initializer_list<RefusedCall> cases,
                              const std::function<QString()> &state)
{
    const QString before = state();
    for (const RefusedCall &c : cases) {
        try {
            db.execute(c.call);
            ADD_FAILURE() << "saved: " << c.what;
        } catch (const SqlError &error) {
            EXPECT_TRUE(error.text().contains(c.refusal)) << c.what << ": " << error.text().toStdString();
        }
        EXPECT_EQ(state().toStdString(), before.toStdString()) << c.what;
    }
}

// A call saved when refusal is empty, else refused with a text holding it.
inline void ExpectSavedOrRefused(SqlConnection &db, const QString &call, const QString &refusal)
{
    try {
        db.execute(call);
        EXPECT_TRUE(refusal.isEmpty()) << "saved: " << call.toStdString();
    } catch (const SqlError &error) {
        EXPECT_TRUE(!refusal.isEmpty() && error.text().contains(refusal))
            << call.toStdString() << ": " << error.text().toStdString();
    }
}
