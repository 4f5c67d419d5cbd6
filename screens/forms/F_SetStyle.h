#pragma once
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/BaseForm.h"

#include <memory>

class GridView;
class QTabWidget;

// "样式设计": the captions, widths, orders and visibility of every styled
// column of a module (Param ModName) and of its detail module (name + "D").
class TfrmF_SetStyle : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SetStyle(QWidget *parent = nullptr);

private:
    // The stored style rows of a module and the operator's copy of them.
    struct StylePage {
        QString module;
        DataSet stored;
        DataSet edited;
        std::unique_ptr<DataSetModel> model;
        GridView *grid = nullptr;
    };

    bool LoadPage(StylePage &page);
    QString PageUpdates(StylePage &page) const;
    void btnOKClick();

    QString ModName;
    StylePage pDataM;
    StylePage pDataD;
    QTabWidget *pgcStyle;
};
