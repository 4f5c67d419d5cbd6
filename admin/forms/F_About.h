#pragma once
#include "platform/ui/BaseForm.h"

// "关于": the company, product and web address of AppInfo, the link text
// and the banner picture "Banner.jpg" when the program folder has it.
class TfrmF_About : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_About(QWidget *parent = nullptr);
};
