#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// A reader of outside bytes under fuzzing: it must refuse bad input with an
// error, never crash. `seeds` turns the target's corpus files into inputs
// and adds samples made by the matching writer.
struct FuzzTarget {
    QString name;   // also the corpus folder
    std::function<QList<QByteArray>(const QList<QByteArray> &corpusFiles)> seeds;
    std::function<void(const QByteArray &input)> run;
    QList<QByteArray> dictionary;   // pieces worth inserting: brackets, keywords, markers
};

// Every target; the engine target works in `scratchFolder`.
QList<FuzzTarget> FuzzTargets(const QString &scratchFolder);
