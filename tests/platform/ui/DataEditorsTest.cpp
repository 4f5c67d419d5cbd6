// The data-aware editors typed into with real key events: what the field
// holds, what the box shows after the edit, and what a number box refuses.
#include "platform/ui/DataEditors.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/NumericEdit.h"
#include "support/FormDriver.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// One record of every field type an editor writes, in the edit state.
class EditorForm {
public:
    EditorForm()
    {
        QString error;
        const bool loaded = data.Load(
            {{"NAME", FieldType::String, 20},
             {"QTY", FieldType::Integer},
             {"RATE", FieldType::Float},
             {"PRICE", FieldType::Currency},
             {"REMARK", FieldType::Memo},
             {"BORN", FieldType::DateTime},
             {"KIND", FieldType::String, 10},
             {"STOP", FieldType::Integer}},
            {{"甲", 3, 1.0, QVariant::fromValue(Currency::FromFen(1000)), "", QVariant(), "A", 0}}, error);
        EXPECT_TRUE(loaded) << error.toStdString();
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    template <typename Editor> Editor *Add(const QString &field, Editor *editor)
    {
        window.layout()->addWidget(editor);
        editor->show();   // a hidden box takes no focus
        editor->SetDataSource(&data);
        editor->SetDataField(field);
        return editor;
    }

    QVariant Value(const char *field) { return data.FieldByName(QLatin1String(field)).Value(); }

    DataSet data;
    QWidget window;
    QLineEdit *other = new QLineEdit;   // where the focus goes when a box is left
};

// Types the keys into the box over its whole text, as an operator would.
void TypeOver(QLineEdit *box, const QString &keys)
{
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (keys.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, keys);
}

// A field's value as a box shows it.
QString Plain(const QVariant &value)
{
    return value.userType() == qMetaTypeId<Currency>() ? value.value<Currency>().ToText() : value.toString();
}

struct TypedNumber {
    const char *field;
    const char *keys;
    QVariant stored;   // null: the box was emptied
    const char *shown;
};

}   // namespace

TEST(DataEditors, NumbersAreTakenAsTypedAndShownOnceTheEditCompletes)
{
    const QList<TypedNumber> cases = {
        {"RATE", "12.5", 12.5, "12.5"},
        {"RATE", "0.9", 0.9, "0.9"},
        {"RATE", "-0.25", -0.25, "-0.25"},
        {"PRICE", "8.00", QVariant::fromValue(Currency::FromFen(800)), "8"},
        {"PRICE", "1234567.8912", QVariant::fromValue(Currency::FromUnits(12345678912)), "1234567.8912"},
        {"PRICE", "12.5", QVariant::fromValue(Currency::FromFen(1250)), "12.5"},
        {"QTY", "120", 120, "120"},
        {"QTY", "", QVariant(), ""},
        {"RATE", "", QVariant(), ""},
        {"PRICE", "", QVariant(), ""},
    };
    for (const TypedNumber &typed : cases) {
        for (const bool byEnter : {true, false}) {
            SCOPED_TRACE(std::string(typed.field) + " '" + typed.keys + (byEnter ? "' Enter" : "' left"));
            EditorForm form;
            auto *box = form.Add(QLatin1String(typed.field), new DbLineEdit);
            TypeOver(box, QLatin1String(typed.keys));
            EXPECT_EQ(box->text(), QLatin1String(typed.keys)) << "the text stays as typed";
            if (byEnter)
                QTest::keyClick(box, Qt::Key_Return);
            else
                QTest::mouseClick(form.other, Qt::LeftButton);
            EXPECT_EQ(form.Value(typed.field), typed.stored);
            EXPECT_EQ(box->text(), QLatin1String(typed.shown));
            EXPECT_EQ(form.data.FieldByName(QLatin1String(typed.field)).IsNull(), !typed.stored.isValid());
        }
    }
}

// A box taken off its data source (an operator's password) is the form's
// own: the edit completing by Enter or by leaving it keeps what was typed.
TEST(DataEditors, ABoxWithoutADataSourceKeepsWhatIsTyped)
{
    for (const bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "Enter" : "left");
        EditorForm form;
        auto *box = form.Add(QStringLiteral("NAME"), new DbLineEdit);
        box->SetDataSource(nullptr);
        TypeOver(box, QStringLiteral("s3cret"));
        if (byEnter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            QTest::mouseClick(form.other, Qt::LeftButton);
        EXPECT_EQ(box->text(), QStringLiteral("s3cret"));
        EXPECT_EQ(form.Value("NAME"), QStringLiteral("甲"));
    }
}

// What a number field cannot take is refused aloud as it is typed: the keys
// before it stay; a minus or a number beyond the field goes back to the
// value of before the entry. Text still no number when the edit completes
// is refused with "请输入正确的数字！" and the field keeps its value.
TEST(DataEditors, WhatANumberFieldCannotTakeIsRefusedAloud)
{
    const struct {
        const char *field;
        const char *keys;
        NumberRefusal why;
        const char *left;
    } cases[] = {
        {"PRICE", "12a", NumberRefusal::NotADigit, "12"},
        {"PRICE", "1.2.3", NumberRefusal::NotADigit, "1.2"},
        {"PRICE", "12'; drop table T_L_GOODS--", NumberRefusal::NotADigit, "12"},
        {"PRICE", "1e3", NumberRefusal::NotADigit, "1"},
        {"PRICE", "5.55555", NumberRefusal::TooManyDecimals, "5.5555"},
        {"PRICE", "123456789012345", NumberRefusal::OutOfRange, "10"},
        {"QTY", "5.5", NumberRefusal::DecimalPoint, "5"},
        {"QTY", "-3", NumberRefusal::Negative, "3"},
        {"QTY", "1e3", NumberRefusal::NotADigit, "1"},
        {"QTY", "98765432109", NumberRefusal::OutOfRange, "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.keys);
        EditorForm form;
        auto *box = form.Add(QLatin1String(c.field), new DbLineEdit);
        QStringList warnings;
        {
            ModalAnswers answers([&warnings](QWidget *modal) {
                warnings << MessageBoxText(modal);
                modal->close();
            });
            TypeOver(box, QLatin1String(c.keys));
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(warnings, QStringList{NumberRefusalText(c.why, *box->NumbersTaken())});
        EXPECT_EQ(box->text(), QLatin1String(c.left));
        EXPECT_EQ(Plain(form.Value(c.field)), QLatin1String(c.left)) << "the field holds what the box shows";
    }
    EditorForm form;
    auto *box = form.Add(QStringLiteral("PRICE"), new DbLineEdit);
    TypeOver(box, QStringLiteral("-"));
    QString message;
    ModalAnswer answer([&message](QWidget *modal) {
        message = MessageBoxText(modal);
        modal->close();
    });
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return answer.answered(); }));
    EXPECT_EQ(message, QStringLiteral("请输入正确的数字！"));
    EXPECT_EQ(form.Value("PRICE"), QVariant::fromValue(Currency::FromFen(1000))) << "the field keeps its value";
    EXPECT_EQ(box->text(), QStringLiteral("10"));
}

TEST(DataEditors, EveryEditorKindWritesWhatIsTyped)
{
    EditorForm form;
    auto *name = form.Add(QStringLiteral("NAME"), new DbLineEdit);
    auto *remark = form.Add(QStringLiteral("REMARK"), new DbMemo);
    auto *born = form.Add(QStringLiteral("BORN"), new DbDateEdit(true));
    auto *kind = form.Add(QStringLiteral("KIND"), new DbComboBox);
    auto *stop = form.Add(QStringLiteral("STOP"), new DbCheckBox);
    kind->addItems({QStringLiteral("A"), QStringLiteral("B")});
    kind->setCurrentIndex(0);

    TypeOver(name, QStringLiteral("O'Brien 12"));
    remark->setFocus();
    QTest::keyClicks(remark, QStringLiteral("line one"));
    QTest::keyClick(remark, Qt::Key_Return);
    QTest::keyClicks(remark, QStringLiteral("two"));
    TypeOver(born->Text(), QStringLiteral("2026-03-04 05:06:07"));
    QTest::keyClick(born->Text(), Qt::Key_Return);
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Down);
    stop->setFocus();
    QTest::keyClick(stop, Qt::Key_Space);

    EXPECT_EQ(form.Value("NAME"), QStringLiteral("O'Brien 12"));
    EXPECT_EQ(name->text(), QStringLiteral("O'Brien 12"));
    EXPECT_EQ(form.Value("REMARK"), QStringLiteral("line one\ntwo"));
    EXPECT_EQ(form.Value("BORN").toDateTime(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(form.Value("KIND"), QStringLiteral("B"));
    EXPECT_EQ(form.Value("STOP"), 1);
}
