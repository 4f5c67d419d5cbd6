#include "platform/devices/PhoneBox.h"

namespace {

std::unique_ptr<PhoneBoxDevice> &InstalledPhoneBox()
{
    static std::unique_ptr<PhoneBoxDevice> device = std::make_unique<NullPhoneBox>();
    return device;
}

}

bool NullPhoneBox::Open(QString &error)
{
    error = QStringLiteral("智能语音设备不可用！");
    return false;
}

PhoneBoxDevice &PhoneBox()
{
    return *InstalledPhoneBox();
}

void InstallPhoneBox(std::unique_ptr<PhoneBoxDevice> device)
{
    if (device)
        InstalledPhoneBox() = std::move(device);
}
