#pragma once
#include <QString>

#include <functional>
#include <stdexcept>

class QDialog;
class QWidget;

// Raised when a form class name is not registered.
class ClassNotFoundError : public std::runtime_error {
public:
    explicit ClassNotFoundError(const QString &className);
};

// Process-wide table from form class name (any letter case) to a factory.
// Form units register themselves at start-up with TESSVIK_REGISTER_FORM.
namespace FormRegistry {

using Factory = std::function<QDialog *(QWidget *owner)>;

struct Entry {
    QString className;   // as registered
    Factory create;
};

void Register(const QString &className, Factory factory);
void Unregister(const QString &className);
bool IsRegistered(const QString &className);
// Throws ClassNotFoundError for an unknown name.
Entry Find(const QString &className);
QStringList Names();

// Registers a class for the life of the static object.
struct Registrar {
    Registrar(const QString &className, Factory factory);
    ~Registrar();
    QString className;
};

}

#define TESSVIK_REGISTER_FORM(Class)                                                                                   \
    static const FormRegistry::Registrar Class##_registrar(                                                            \
        QStringLiteral(#Class), [](QWidget *owner) -> QDialog * { return new Class(owner); })
