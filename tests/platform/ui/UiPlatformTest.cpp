/*
 * Covers four desktop UI services: the form registry, which builds forms from a class name and
 * throws for unknown ones; a message bus whose post waits for the event loop while send calls the
 * handler at once; the error box, which strips a server marker before showing text; and the
 * single-instance check. ModalAnswer from the form driver stands in for the user at the error box,
 * and the single-instance test pumps events on the main thread while a second instance runs on
 * another thread.
 */
#include "platform/ui/BaseForm.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/SingleInstance.h"
#include "support/FormDriver.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class TfrmRegistryProbe : public TfrmBaseFormStyle {
public:
    explicit TfrmRegistryProbe(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmRegistryProbe"), parent) { }
};

}

// Registers the probe so that Find and IsRegistered can reach it by class name.
TESSVIK_REGISTER_FORM(TfrmRegistryProbe);

TEST(FormRegistry, FindsClassesInAnyLetterCaseAndRefusesUnknownNames)
{
    EXPECT_TRUE(FormRegistry::IsRegistered("tfrmregistryprobe"));
    // Case and surrounding spaces are ignored, and className gives back the registered spelling.
    const FormRegistry::Entry entry = FormRegistry::Find("  TFRMREGISTRYPROBE ");
    EXPECT_EQ(entry.className, "TfrmRegistryProbe");
    std::unique_ptr<QDialog> form(entry.create(nullptr));
    EXPECT_EQ(form->objectName(), "frmRegistryProbe");
    // The base form records its object name as SelfName in ParamSelf.
    EXPECT_EQ(static_cast<TfrmBaseFormStyle *>(form.get())->ParamSelf.GetString("SelfName"), "frmRegistryProbe");
    try {
        // An unknown name throws rather than returning an empty entry.
        FormRegistry::Find("TfrmNoSuchForm");
        FAIL() << "no error";
    } catch (const ClassNotFoundError &e) {
        EXPECT_STREQ(e.what(), "Class TfrmNoSuchForm not found");
    }
}

TEST(MessageBus, PostIsQueuedAndSendIsDirect)
{
    MessageBus bus;
    std::vector<std::tuple<int, qintptr, qintptr>> seen;
    bus.setHandler([&](int msg, qintptr w, qintptr l) {
        seen.emplace_back(msg, w, l);
        // send hands this value back to its caller.
        return qintptr(7);
    });
    bus.post(WM_MAINCOMMAND, MAINCMD_CLOSETAB, 1);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(bus.send(WM_RELOADOPTIONS), 7);
    ASSERT_EQ(seen.size(), 1u);
    // The queued post is delivered only now, after the send.
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 2u);
    // Compared as raw numbers, which pins the values of WM_MAINCOMMAND and MAINCMD_CLOSETAB.
    EXPECT_EQ(seen[1], std::make_tuple(1025, qintptr(1), qintptr(1)));
}

TEST(MessageBoxes, ShowErrorRemovesTheFirstServerMarkerInAnyCase)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"sql state: 42000, sql error code: 50000 余额不足", " 余额不足"},
        {"SQL State: 42000, SQL Error Code: 50000 a SQL State: 42000, SQL Error Code: 50000 b",
         " a SQL State: 42000, SQL Error Code: 50000 b"},
        {"plain text", "plain text"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StripServerErrorPrefix(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    QString shown, caption;
    // Runs when the box appears; closing it lets ShowError return inside the test.
    ModalAnswer answer([&](QWidget *box) {
        shown = MessageBoxText(box);
        caption = box->windowTitle();
        box->close();
    });
    ShowError(QString::fromUtf8("SQL State: 42000, SQL Error Code: 50000 卡号不存在"));
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(shown, QString::fromUtf8(" 卡号不存在"));
    EXPECT_EQ(caption, QString::fromUtf8("错误"));
}

TEST(SingleInstance, ASecondCheckWithTheSameKeyAsksTheFirstToComeForward)
{
    // A fresh key, so no other run or test shares it.
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance first(key);
    ASSERT_FALSE(first.CheckPreviousInstance());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    bool secondMustExit = false;
    QThread *second = QThread::create([&] {
        SingleInstance other(key);
        secondMustExit = other.CheckPreviousInstance();
    });
    second->start();
    // The first instance's signal needs this thread's events processed while the second waits.
    while (!second->wait(10))
        QCoreApplication::processEvents();
    delete second;
    EXPECT_TRUE(secondMustExit);
    EXPECT_EQ(raised.count(), 1);

    SingleInstance unrelated(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // A different key finds no earlier instance.
    EXPECT_FALSE(unrelated.CheckPreviousInstance());
}
