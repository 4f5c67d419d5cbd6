#pragma once
#include <QString>

class RoutineSet;

// The pay windows write their journal and payment rows only through these
// (signatures in database/kit/Signature.h, see docs/payments.md):
// PRO_PAYJOURNAL_OPEN: a payment's journal row, before its first request;
// PRO_REFUNDCLAIM_<service>: a refund's journal row, the claim on its
//   payment row (one refund open or done per row);
// PRO_PAYJOURNAL_FAILED, PRO_PAYJOURNAL_NOTE: a service's refusal or doubt,
//   on an open row only;
// PRO_SAVEPAYROW_<service>: the payment row of a paid journal row, with the
//   fields the service answered, and "paid";
// PRO_REFUNDPAYROW_<service>: the refund marking of the claimed row (the only
//   write of IsReturn, ReturnAmt, ReturnEmploy, RETURNDATE) and "refunded".
void RegisterPayRowRoutines(RoutineSet &routines);

// The payment table of a journal's service ("alipay": T_L_ALIPAY, ...);
// empty for none.
QString PaymentTableOfService(const QString &service);
