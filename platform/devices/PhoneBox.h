#pragma once
#include <QByteArray>
#include <QString>

#include <memory>

// The caller-ID phone box with its audio module, as the main window drives
// it: open, close, availability and the driver's command entry.
class PhoneBoxDevice {
public:
    virtual ~PhoneBoxDevice() = default;
    // Opens the driver and the audio module; false with the reason otherwise.
    virtual bool Open(QString &error) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Whether a device answers (the status glyph of the main window).
    virtual bool IsAvailable() const = 0;
    // The driver's command entry; false when the command was not sent.
    virtual bool SendCmd(int command, const QByteArray &data = {}) = 0;
};

// No phone box: it never opens and is never available.
class NullPhoneBox : public PhoneBoxDevice {
public:
    bool Open(QString &error) override;
    void Close() override {}
    bool IsOpen() const override { return false; }
    bool IsAvailable() const override { return false; }
    bool SendCmd(int, const QByteArray &) override { return false; }
};

// The process's phone box, the null one until another is installed.
PhoneBoxDevice &PhoneBox();
void InstallPhoneBox(std::unique_ptr<PhoneBoxDevice> device);
