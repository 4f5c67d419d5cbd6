#pragma once
#include <QDate>
#include <QString>

class SqlConnection;

// The bill number of a saving procedure, made inside its transaction (the
// engine's writers take turns, so two workstations never get the same one):
// HEAD + "yyyyMMdd" (DAYSEQ 0) or "yyyyMM" + "-" when SPACEBAR is 1 + the
// lowest free running number, zero-padded to SEQNUM digits (unpadded for 0
// digits or no row) + BUTTOM, by the table's row of T_F_BILLCODE; free means
// neither in the table's BILLCODE column nor held by a cancel record
// (T_L_CANCELBILL), letter case ignored (the bill tables keep their codes
// unique). Bills of several kinds in one table may each have their
// own row, named by `settings`.
QString NextBillCode(SqlConnection &db, const QString &table, const QDate &date, const QString &settings = {});
