#include "platform/devices/CardReader.h"

#include "platform/base/ProgramFolder.h"

#include <QDir>

namespace {

constexpr int kReaderPort = 0;
constexpr int kReaderBaud = 115200;

std::unique_ptr<CardReaderDevice> &InstalledCardReader()
{
    static std::unique_ptr<CardReaderDevice> device;
    if (!device)
        device = std::make_unique<SimulatedCardReader>();
    return device;
}

}

SimulatedCardReader::SimulatedCardReader(QString folder) : folder_(std::move(folder)) {}

QString SimulatedCardReader::Folder() const
{
    return folder_.isEmpty() ? ProgramPath(QStringLiteral("CardReader")) : folder_;
}

int SimulatedCardReader::Open(int, int)
{
    open_ = QDir(Folder()).exists();
    return open_ ? 0 : kNoDevice;
}

void SimulatedCardReader::Close()
{
    open_ = false;
}

CardReaderDevice &CardReader()
{
    return *InstalledCardReader();
}

void InstallCardReader(std::unique_ptr<CardReaderDevice> device)
{
    if (device)
        InstalledCardReader() = std::move(device);
}

bool OpenReader()
{
    return CardReader().Open(kReaderPort, kReaderBaud) == 0;
}

void CloseReader()
{
    if (CardReader().IsOpen())
        CardReader().Close();
}
