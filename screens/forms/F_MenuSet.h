#pragma once
#include "platform/ui/BaseForm.h"
#include "screens/MenuSet.h"

#include <functional>
#include <memory>
#include <vector>

class DBPkg;
class GridView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "菜单控制器": the actions, the main menu, the two quick bars and the five
// dictionary tables, each on a page with its own grid and data.
class TfrmF_MenuSet : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_MenuSet(QWidget *parent = nullptr);
    ~TfrmF_MenuSet() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Page {
        MenuSetPage kind;
        std::unique_ptr<DBPkg> data;
        GridView *grid = nullptr;
        QLabel *picture = nullptr;
        // The PNG bytes the picture box shows; empty when it shows none.
        QByteArray png;
    };

    Page &PageOf(MenuSetPage kind) { return pages_[size_t(kind)]; }
    QWidget *BuildPage(Page &page);
    QWidget *BuildPanel(Page &page);
    QWidget *BuildDictButtons(Page &page);
    QPushButton *Button(QWidget *owner, const QString &name, const QString &text, std::function<void()> action);
    void Load(Page &page);
    void FillPanel(Page &page);
    void ShowPicture(Page &page, const QByteArray &png);
    PanelValues PanelTexts(const Page &page) const;
    QString CurrentId(const Page &page) const;
    void AfterSave(Page &page, const QString &id);

    void SavePanel(MenuSetPage kind, bool asNew);
    void SelectPicture(MenuSetPage kind);
    void SaveDict(MenuSetPage kind);
    void MakeNewIds(MenuSetPage kind);
    void DeleteCurrent();
    void btnSQLClick();
    void btnRefreshClick();
    void btnRefreshAllClick();

    std::vector<Page> pages_;
    std::unique_ptr<DBPkg> scratch_;
    QTabWidget *pgcMain = nullptr;
    QPlainTextEdit *mmo1 = nullptr;
};
