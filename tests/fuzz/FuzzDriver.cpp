// A bounded random-mutation fuzzer (GCC has no libFuzzer): for each target,
// inputs made from its corpus by flips, inserts, deletions, repeats and
// splices, for an equal share of the time given. A crash ends the program
// with the input on standard error.
//   fuzz_readers --seconds 45 --corpus tests/fuzz/corpus [--seed N]
#include "FuzzTargets.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Fuzzes each target from FuzzTargets in turn, first with every seed as it is and then with
// mutated inputs until the target's share of the time is spent, and prints how many mutated inputs
// ran. Mutator builds each input from a random seed with one to eight mutations and cuts it to
// kLargestInput bytes, 64 KiB. Before each run the driver stores the target's name and the input
// in globals, so the signal handler can write them to standard error, restore the default action
// and raise the signal again.
constexpr qsizetype kLargestInput = 64 * 1024;

// The input being run, for the crash report.
QByteArray currentInput;
// Points into the current target's name bytes, which the loop in main holds for the whole of that
// target's runs.
const char *currentTarget = "";

void reportCrash(int signal)
{
    // Only write is used here, with lengths counted by hand, as in a signal handler.
    const char header[] = "\nfuzz_readers: crashed on an input of target ";
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, header, sizeof header - 1);
    n = write(STDERR_FILENO, currentTarget, strlen(currentTarget));
    // 16 is the length of " (bytes follow)\n".
    n = write(STDERR_FILENO, " (bytes follow)\n", 16);
    n = write(STDERR_FILENO, currentInput.constData(), size_t(currentInput.size()));
    n = write(STDERR_FILENO, "\n", 1);
    // With the default action back, raising the signal again ends the process with that same
    // signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class Mutator {
public:
    // seeds_ and dictionary_ are references, so both lists must outlive the mutator; in main the
    // seeds are local to the loop body and the dictionary belongs to the target.
    Mutator(quint32 seed, const QList<QByteArray> &seeds, const QList<QByteArray> &dictionary)
        : random_(seed), seeds_(seeds), dictionary_(dictionary)
    {
    }

    QByteArray next()
    {
        QByteArray input = pick(seeds_);
        // One to eight steps. The result is cut only after all steps, so an input may grow larger
        // while it is being mutated.
        const int steps = 1 + int(random_.bounded(8));
        for (int i = 0; i < steps; ++i)
            mutate(input);
        return input.left(kLargestInput);
    }

private:
    const QByteArray &pick(const QList<QByteArray> &list) { return list[int(random_.bounded(quint32(list.size())))]; }
    // A position from 0 to size inclusive, so an insert may go at the end; an empty input gives 0.
    qsizetype place(const QByteArray &input) { return qsizetype(random_.bounded(quint32(input.size() + 1))); }

    void mutate(QByteArray &input)
    {
        switch (random_.bounded(6)) {
        case 0:
            // Bit flips need at least one byte; the modulo maps the end position back to the last
            // byte.
            if (!input.isEmpty())
                input[place(input) % input.size()] ^= char(1 << random_.bounded(8));
            break;
        case 1:
            input.insert(place(input), char(random_.bounded(256)));
            break;
        case 2: {
            const qsizetype at = place(input);
            // Removes between zero bytes and everything from the position to the end.
            input.remove(at, qsizetype(random_.bounded(quint32(input.size() - at + 1))));
            break;
        }
        case 3:
            if (!dictionary_.isEmpty())
                input.insert(place(input), pick(dictionary_));
            break;
        case 4: {   // a piece repeated many times: deep nesting, long chains
            const qsizetype at = place(input);
            // Up to eight bytes from the position; at the end the piece is empty and nothing is
            // inserted.
            const QByteArray piece = input.mid(at, 1 + qsizetype(random_.bounded(8)));
            input.insert(at, piece.repeated(1 + int(random_.bounded(2000))));
            break;
        }
        default: {
            // A piece of any seed, the input's own seed included, is inserted at a random
            // position.
            const QByteArray &other = pick(seeds_);
            const qsizetype from = place(other);
            input.insert(place(input), other.mid(from, qsizetype(random_.bounded(quint32(other.size() - from + 1)))));
        }
        }
    }

    QRandomGenerator random_;
    const QList<QByteArray> &seeds_;
    const QList<QByteArray> &dictionary_;
};

QList<QByteArray> corpusFiles(const QString &folder)
{
    QList<QByteArray> files;
    // Files are read in name order and unreadable ones are skipped; a missing folder gives an
    // empty list.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            files.append(file.readAll());
    }
    return files;
}

}   // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Time for all targets."),
                                     QStringLiteral("S"), QStringLiteral("45"));
    const QCommandLineOption corpus(QStringLiteral("corpus"), QStringLiteral("Corpus folder, one folder per target."),
                                    QStringLiteral("FOLDER"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("N"),
                                  QStringLiteral("14"));
    parser.addOptions({seconds, corpus, seed});
    parser.process(app);

    // The handlers are in place before the targets are built, so a crash while building is
    // reported too, with an empty target name.
    std::signal(SIGSEGV, reportCrash);
    std::signal(SIGABRT, reportCrash);
    std::signal(SIGFPE, reportCrash);
    std::signal(SIGBUS, reportCrash);
    QTemporaryDir scratch;
    const QList<FuzzTarget> targets = FuzzTargets(scratch.path());
    // The time is split equally, in milliseconds: 45 seconds over eight targets gives 5625 ms
    // each.
    const qint64 share = parser.value(seconds).toLongLong() * 1000 / targets.size();
    for (const FuzzTarget &target : targets) {
        const QByteArray name = target.name.toUtf8();
        currentTarget = name.constData();
        // Each target reads its own subfolder of the corpus, named after it, and its seeds
        // function turns those files into seeds.
        QList<QByteArray> seeds = target.seeds(corpusFiles(parser.value(corpus) + QLatin1Char('/') + target.name));
        if (seeds.isEmpty())
            seeds.append(QByteArray());
        // Each target starts from the same seed value, so each run with one seed repeats the same
        // sequence of mutations.
        Mutator mutator(parser.value(seed).toUInt(), seeds, target.dictionary);
        QElapsedTimer clock;
        clock.start();
        qint64 runs = 0;
        // The seeds run once each on the same clock; they are not counted in runs.
        for (const QByteArray &input : std::as_const(seeds)) {
            currentInput = input;
            target.run(input);
        }
        while (clock.elapsed() < share) {
            currentInput = mutator.next();
            target.run(currentInput);
            ++runs;
        }
        std::printf("%s: %lld inputs in %lld ms\n", currentTarget, runs, clock.elapsed());
    }
    return 0;
}
