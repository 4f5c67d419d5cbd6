#pragma once
#include "screens/forms/BaseEdit.h"

#include <QList>

class GridView;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QToolButton;
struct MemberButton;

// The member form: one member's data to edit, the count balances, the
// history of consumption, top-ups, points and exchanges, and two bars of
// operations for the member. In: Param ClientSelID (empty: a card is asked
// for); out: ModalResult 1 after a save; ClientSelID is emptied on closing.
class TfrmF_T_L_CLIENT : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmF_T_L_CLIENT(QWidget *parent = nullptr);

    void done(int result) override;

    // Reloads the member data and the count balances from pClient.
    void Refresh();
    // Whether the money operations may be opened here (not under CardReadOnly).
    static bool CheckOpe();

    DBPkg *pClient = nullptr;
    DBPkg *pDataJC = nullptr;
    DBPkg *pCost = nullptr;
    DBPkg *pCharge = nullptr;
    DBPkg *pJF = nullptr;
    DBPkg *pJFDH = nullptr;
    DBPkg *pD1 = nullptr;
    DBPkg *pD2 = nullptr;
    DBPkg *pD3 = nullptr;

protected:
    void LoadRecord() override;
    void SetPosition() override;
    bool CheckSame() override { return true; }
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One history tab: its data, its view and the grid's page.
    struct HistoryTab {
        DBPkg *data;
        QString view;
        QWidget *page;
    };

    void BuildBars();
    QToolButton *AddBarButton(QWidget *bar, const QString &name, const QString &caption);
    void BuildPages();
    QWidget *GridPage(const QString &name, const QString &module, DBPkg *&data);
    void BuildDetailMenu();
    void LoadClient(const QString &id);
    void IdentifyMember();
    void FinishCreate();
    void SetNotLocal();
    void SetHeightFor(bool groupShown);
    void btnReadCardClick();
    void btnOKClick();
    void OperationClick(const MemberButton &button);
    bool OfferToSavePendingEdits();
    void RereadAfterOperation();
    void ReloadHistory();
    void pgc1Change(int index);
    void LoadCostHistory();
    void dsAfterScroll();
    GridView *ActiveDetailGrid(QString &module) const;
    void SaveDetailStyle();
    void DesignDetailStyle();

    QTabWidget *pgc1 = nullptr;
    QTabWidget *pgcDetail = nullptr;
    QGroupBox *grpJC = nullptr;
    GridView *grdJC = nullptr;
    QPushButton *btnReadCard = nullptr;
    QList<HistoryTab> history_;
    bool finished_ = false;
    bool followCost_ = true;
    bool groupShown_ = true;
    int groupHeight_ = 0;
};
