/*
 * Classifies a QVariant by the metatype it holds, never by converting it, so a string of digits is
 * neither an integer nor a number.
 */
#include "platform/base/NumberValue.h"

bool IsIntegerValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool IsNumberValue(const QVariant &value)
{
    return IsIntegerValue(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}
