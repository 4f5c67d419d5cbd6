#pragma once
#include <QString>

#include <memory>

// The RF card reader as the original driver offers it: open a port and ask
// the device's status (0 = ready), close the handle.
class CardReaderDevice {
public:
    virtual ~CardReaderDevice() = default;
    // The device's status after opening; 0 means ready and keeps it open.
    virtual int Open(int port, int baud) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

// The simulated reader: a folder of card images stands for the device. It
// is present only when the folder exists; otherwise opening reports the
// status "no device". Without a folder it uses "CardReader" in the program
// folder.
class SimulatedCardReader : public CardReaderDevice {
public:
    static constexpr int kNoDevice = -1;

    explicit SimulatedCardReader(QString folder = {});
    int Open(int port, int baud) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    QString Folder() const;

private:
    QString folder_;
    bool open_ = false;
};

// The process's reader, by default the simulated one of the program
// folder. Installing another replaces it.
CardReaderDevice &CardReader();
void InstallCardReader(std::unique_ptr<CardReaderDevice> device);

// Opens the reader on port 0 at 115200 baud; true when its status is 0.
bool OpenReader();
// Closes the reader when it is open; errors are ignored.
void CloseReader();
