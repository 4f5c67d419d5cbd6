#pragma once
#include "platform/ui/FormRegistry.h"

#include <QMap>
#include <QStringList>

// Forms replaced for one test under their real class names; the forms
// registered before come back when it ends, so later tests in the same
// program open the real ones.
class FormSwap {
public:
    FormSwap() = default;
    FormSwap(const FormSwap &) = delete;
    FormSwap &operator=(const FormSwap &) = delete;
    ~FormSwap()
    {
        for (const QString &name : replaced_) {
            FormRegistry::Unregister(name);
            if (saved_.contains(name))
                FormRegistry::Register(name, saved_.value(name));
        }
    }

    void Replace(const QString &className, FormRegistry::Factory factory)
    {
        if (!replaced_.contains(className)) {
            replaced_ << className;
            if (FormRegistry::IsRegistered(className))
                saved_.insert(className, FormRegistry::Find(className).create);
        }
        FormRegistry::Register(className, std::move(factory));
    }

private:
    QStringList replaced_;
    QMap<QString, FormRegistry::Factory> saved_;
};
