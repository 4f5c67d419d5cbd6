#pragma once
#include <QString>

class Pkg;

// What the windows hand the SMS senders.

// The numbers the batch SMS window (TfrmF_SmsSend) opens with: comma
// separated (SmsMobile), with SmsFlag 1 from the member lists and the
// reminders. The window empties the numbers when it closes.
struct SmsWindowRequest {
    QString mobiles;
    bool flagged = false;   // SmsFlag, written only when set
    void ToParam(Pkg &param) const;
    static SmsWindowRequest FromParam(const Pkg &param);
};
void ClearSmsWindowNumbers(Pkg &param);

// The notice SMS the main window sends and logs on message WM_SENDSMS:
// SMSNumber, SMSName and SMSContent.
struct NoticeSms {
    QString number;
    QString name;
    QString content;
    void ToParam(Pkg &param) const;
    static NoticeSms FromParam(const Pkg &param);
};
