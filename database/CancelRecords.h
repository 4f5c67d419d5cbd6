#pragma once
#include "platform/dataset/Currency.h"

#include <QList>
#include <QString>

class RoutineCall;
struct RoutineParameter;

// What a cancel routine records of the bill it cancels, read before the bill goes.
struct CancelledBill {
    QString kind;   // the bill's type (KSXF, CZCZ, ...) or a stock bill's table
    QString billId;
    QString billCode;
    QString member;   // empty: none
    QString shop;
    Currency amount;
};

// Writes the bill's cancel record into T_L_CANCELBILL, in the routine's own
// transaction, with the call's @USERID as the operator and its @REMARK as the
// reason. Nothing else writes that table.
void RecordCancelledBill(RoutineCall &call, const CancelledBill &bill);

// The parameters every cancel routine ends with: the operator, then the
// reason; a direct call may leave them out (the server admits a call only
// with its session's operator).
QList<RoutineParameter> CancelRecordParameters();
