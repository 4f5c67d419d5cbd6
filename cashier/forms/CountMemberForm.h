#pragma once
#include "platform/ui/BaseForm.h"

class CountMemberFrame;

// The base of the count forms: the member is identified when the form first
// shows, before the form fills its lists; closing empties the hand-off key.
class TCountMemberForm : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    void done(int result) override;

protected:
    using TfrmBaseFormStyle::TfrmBaseFormStyle;

    void showEvent(QShowEvent *event) override;
    // The form's own filling once the member is identified.
    virtual void FirstShown() = 0;
    // Whether a close other than OK may go ahead.
    virtual bool MayClose() const { return true; }

    CountMemberFrame *frame = nullptr;

private:
    bool shown_ = false;
};
