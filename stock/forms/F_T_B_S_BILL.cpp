/*
 * Registers the goods issue editor so the form registry can create it.
 */
#include "stock/forms/F_T_B_S_BILL.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmT_B_S_BILL);
