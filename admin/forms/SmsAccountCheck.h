#pragma once

class QWidget;

// Asks the SMS gateway for the balance of the account in the form's boxes
// edtSmsUserName and edtSmsPassWord (an empty password box: the stored
// digest) and shows the answer or what is missing; true when the gateway
// knows the account.
bool CheckSmsAccount(QWidget *form);
