/*
 * Checks that DataSetModel, a Qt item model over a DataSet, mirrors the data set's rows, captions
 * and values in its display and edit roles. Each model is built on a still-empty DataSet, and the
 * data set is then changed directly, so the model must keep up through its signals alone.
 * QAbstractItemModelTester watches those signals for consistency. setData goes through the data
 * set's own edit and post cycle: it posts by itself unless an edit was already open, and leaves
 * nothing half-done when it fails. Blob columns show a marker and refuse edits.
 */
#include "Members.h"

#include "platform/dataset/DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(DataSetModel, ShowsRowsAndCaptions)
{
    DataSet ds;
    DataSetModel model(ds);
    // The model sees zero rows before the load and four rows with five columns after it, without
    // being rebuilt.
    EXPECT_EQ(model.rowCount(), 0);
    LoadMembers(ds);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 5);
    // Horizontal headers give the field caption, or the field name when it has none, as SHOP
    // shows. Vertical headers number rows from 1, so row 0 reads 1.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "姓名");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "SHOP");
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "张三");
    EXPECT_EQ(model.data(model.index(2, 3)).toString(), "-3.25");
    // Dates display unpadded as year/month/day, while EditRole returns the QDate itself.
    EXPECT_EQ(model.data(model.index(0, 4)).toString(), "1990/5/1");
    EXPECT_EQ(model.data(model.index(0, 4), Qt::EditRole).toDate(), QDate(1990, 5, 1));
    // A null NAME displays as empty text rather than an invalid value.
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "");
    EXPECT_TRUE(model.data(model.index(0, 3), Qt::TextAlignmentRole).isValid());
}

TEST(DataSetModel, FollowsTheDataSetThroughEveryChange)
{
    DataSet ds;
    DataSetModel model(ds);
    // Fatal mode aborts the test on the first inconsistent signal during any of the changes below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    LoadMembers(ds);
    ds.SetRecNo(2);
    // The unposted inserted row already counts, so there are 5 rows before Post.
    ds.Insert();
    EXPECT_EQ(model.rowCount(), 5);
    ds.FieldByName("ID").SetValue("N1");
    // One field write while inserting emits exactly one dataChanged.
    EXPECT_EQ(changed.count(), 1);
    ds.Post();
    // RecNo 2 is model row 1, so the posted insert lands there.
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "N1");
    ds.Delete();
    EXPECT_EQ(model.rowCount(), 4);
    QString error;
    ASSERT_TRUE(ds.SetFilter("SHOP = 'S1'", error));
    ds.SetFiltered(true);
    EXPECT_EQ(model.rowCount(), 2);
    // A closed data set has neither rows nor columns in the model.
    ds.CancelUpdates();
    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST(DataSetModel, EditingACellPostsTheRow)
{
    DataSet ds;
    DataSetModel model(ds);
    LoadMembers(ds);
    // Row 1 is RecNo 2. The model moves there, edits, converts "8.75" to 87500 currency units and
    // posts, leaving Browse and one change.
    EXPECT_TRUE(model.setData(model.index(1, 3), "8.75"));
    EXPECT_EQ(ds.GetState(), DataSet::State::Browse);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName("AMT").AsCurrency(), Currency::FromUnits(87500));
    EXPECT_EQ(ds.ChangeCount(), 1);

    // Text that is not money, and a null in the required ID, both fail. The failed edit is undone:
    // state Browse, M3 unchanged, still one change.
    EXPECT_FALSE(model.setData(model.index(2, 3), "lots"));
    EXPECT_FALSE(model.setData(model.index(2, 0), QVariant()));   // ID is required
    EXPECT_EQ(ds.GetState(), DataSet::State::Browse);
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "M3");
    EXPECT_EQ(ds.ChangeCount(), 1);

    // When an edit is already open, setData writes into it and does not post it.
    ds.Edit();   // an edit the form started stays open
    EXPECT_TRUE(model.setData(model.index(2, 1), "Ann"));
    EXPECT_EQ(ds.GetState(), DataSet::State::Edit);
}

TEST(DataSetModel, BlobsAreShownButNotEdited)
{
    DataSet ds;
    DataSetModel model(ds);
    QString error;
    ASSERT_TRUE(ds.Load({{"PHOTO", FieldType::Blob}}, {{QByteArray("\x89PNG")}, {QVariant()}}, error));
    // A non-null blob shows "(BLOB)" and a null one shows empty text. Neither flags nor setData
    // allow editing it.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "(BLOB)");
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "");
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), QByteArray("x")));
}
