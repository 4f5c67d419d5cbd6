#pragma once
#include <QString>
#include <QTemporaryDir>

// Points TESSVIK_HOME at a fresh temporary folder for the life of the object,
// so a test never touches the real program folder.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }
    // The whole text of a file in the folder; empty when missing.
    QString readText(const QString &name) const;

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};
