#pragma once
#include "platform/net/HttpClient.h"

#include <QString>

class DataSet;

// The cloud directory as the cloud login reaches it: the server at
// [Login] ServerIP and ServerPort (a tessvik-server whose data folder holds
// PV_YUNINFO), over https unless it is on this computer. No session and no
// SQL: the directory answers one account's row.
class CloudDirectoryClient {
public:
    CloudDirectoryClient(const QString &host, const QString &port, const QString &caFile);

    // Whether the server answers as a directory.
    bool Reach() const;
    // Loads the account's row for the product database dbType into `row`
    // (no row for an unknown account); false with the reason when the call
    // fails.
    bool AccountRow(const QString &account, const QString &dbType, DataSet &row, QString &error) const;

private:
    HttpClient client_;
    QString url_;   // empty when the address is not valid
};
