#pragma once
#include <QByteArray>

// A compound document (version 3, 512-byte sectors) holding one stream of
// the given name; streams shorter than 4096 bytes are padded with zeros so
// that no mini stream is needed.
QByteArray CompoundFileWithStream(const QString &streamName, QByteArray stream);
