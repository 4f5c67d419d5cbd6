// A stop that comes right after the start: httplib ignores a stop before its
// accept loop runs, which once left the loop running and the stop waiting.
#include "ServerFixture.h"

TEST_F(AppServerTest, StopsRightAfterEachStart)
{
    StopServer();   // the folder is held by one server at a time
    for (int round = 0; round < 200; ++round) {
        AppServer quick(Config());
        QString error;
        ASSERT_TRUE(quick.Start(error)) << "round " << round << ": " << error.toStdString();
        quick.Stop();
    }
}

TEST_F(AppServerTest, TheProgramEndsCleanlyOnTermRightAfterItListens)
{
    StopServer();   // the folder is held by one server at a time
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ServerProcess process(home.file("Data"), 0);
        ASSERT_GT(process.Start(), 0);
        ExpectCleanStopOnTerm(process);
    }
}
