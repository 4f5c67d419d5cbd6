/*
 * Registers the stock adjustment editor so the form registry can create it.
 */
#include "stock/forms/F_T_B_I_CHANGE.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmT_B_I_CHANGE);
