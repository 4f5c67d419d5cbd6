#pragma once
#include "platform/devices/CardReader.h"
#include "support/TempProgramFolder.h"

#include <QDir>

// A fresh program folder with the simulated reader installed and opened,
// a card with the given serial in its field and an empty journal.
struct SimulatedCardReaderHome {
    TempProgramFolder home;
    SimulatedCardReader *reader = nullptr;

    explicit SimulatedCardReaderHome(const QString &serial)
    {
        QDir(home.path()).mkdir(QStringLiteral("CardReader"));
        auto device = std::make_unique<SimulatedCardReader>();
        reader = device.get();
        InstallCardReader(std::move(device));
        reader->PlaceCard(serial);
        OpenReader();
        reader->ClearJournal();
    }
    ~SimulatedCardReaderHome() { CloseReader(); }
};
