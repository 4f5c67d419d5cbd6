/*
 * Provides the process's phone box: a null device that never answers, and a simulated one that
 * stands in for the hardware through a folder on disk. The simulated box journals each library
 * call, reports events to the sink given at InitWJUsb, and takes events from tests through Inject
 * and Ring or from lines appended to the folder's events file, which a timer polls once the box is
 * opened. PhoneRecordFile remembers the file and the start time, and PhoneStopRecord with the
 * matching handle writes an MP3 tone of the elapsed length through WriteToneMp3. PhoneBox() and
 * InstallPhoneBox share one lazily created device.
 */
#include "platform/devices/PhoneBox.h"

#include "platform/base/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <lame/lame.h>

namespace {

constexpr int kEventPollMs = 200;
// Caps a written tone's length: ten minutes at 11025 Hz mono is 6,615,000 samples.
constexpr qint64 kLongestRecordingMs = 10 * 60 * 1000;
constexpr double kToneHz = 440.0;
constexpr double kToneAmplitude = 8000.0;
// The length of the MMddhhmm pattern that Ring puts in front of the number.
constexpr int kFrameDateChars = 8;

// Creates the simulated box of the default folder on first use, so PhoneBox() has a device before
// anything is installed; InstallPhoneBox assigns through the reference returned here.
std::unique_ptr<PhoneBoxDevice> &InstalledPhoneBox()
{
    static std::unique_ptr<PhoneBoxDevice> device;
    if (!device)
        device = std::make_unique<SimulatedPhoneBox>();
    return device;
}

}

int NullPhoneBox::PhoneRecordFile(const QString &, int, int, int, int &errorCode)
{
    // Fails the way the simulated box does, with handle 0 and the simulated record error code.
    errorCode = SimulatedPhoneBox::kRecordError;
    return 0;
}

bool WriteToneMp3(const QString &fileName, int sampleRate, int channels, qint64 milliseconds)
{
    // Only mono and stereo are encoded; any other channel count, or a rate that is not positive,
    // returns false before LAME is touched.
    if (sampleRate <= 0 || channels < 1 || channels > 2)
        return false;
    const std::unique_ptr<lame_global_flags, int (*)(lame_global_flags *)> encoder(lame_init(), lame_close);
    if (!encoder)
        return false;
    lame_set_in_samplerate(encoder.get(), sampleRate);
    lame_set_out_samplerate(encoder.get(), sampleRate);
    lame_set_num_channels(encoder.get(), channels);
    lame_set_mode(encoder.get(), channels == 1 ? MONO : JOINT_STEREO);
    if (lame_init_params(encoder.get()) < 0)
        return false;
    // Negative lengths give no frames, and lengths past ten minutes are cut; for example 1500 ms
    // at 11025 Hz gives 16,537,500 / 1000 = 16537 frames.
    const qint64 frames = std::clamp<qint64>(milliseconds, 0, kLongestRecordingMs) * sampleRate / 1000;
    std::vector<short> tone(std::size_t(frames * channels));
    for (qint64 frame = 0; frame < frames; ++frame) {
        // A 440 Hz sine at amplitude 8000, well inside the 16-bit range, with the same sample put
        // in every channel of a frame at index frame * channels + channel.
        const double phase = 2.0 * std::numbers::pi * kToneHz * double(frame) / sampleRate;
        for (int channel = 0; channel < channels; ++channel)
            tone[std::size_t(frame * channels + channel)] = short(std::lround(kToneAmplitude * std::sin(phase)));
    }
    // The encoder's own worst case: 1.25 times the samples and 7200 bytes.
    std::vector<unsigned char> mp3(std::size_t(frames * 5 / 4 + 7200));
    // Mono passes the same buffer for both channel arguments; stereo hands over the interleaved
    // samples.
    int bytes = channels == 1 ? lame_encode_buffer(encoder.get(), tone.data(), tone.data(), int(frames), mp3.data(),
                                                   int(mp3.size()))
                              : lame_encode_buffer_interleaved(encoder.get(), tone.data(), int(frames), mp3.data(),
                                                               int(mp3.size()));
    if (bytes < 0)
        return false;
    // The flush writes after the bytes already encoded, into the room that is left, and its count
    // is added to the total.
    const int flushed = lame_encode_flush(encoder.get(), mp3.data() + bytes, int(mp3.size()) - bytes);
    if (flushed < 0)
        return false;
    bytes += flushed;
    // The file is truncated on open, so an earlier recording of that name is replaced; a failed
    // open or a short write returns false.
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(reinterpret_cast<const char *>(mp3.data()), bytes) == bytes;
}

SimulatedPhoneBox::SimulatedPhoneBox(QString folder) : folder_(std::move(folder)) { }

SimulatedPhoneBox::~SimulatedPhoneBox()
{
    delete eventPoll_;
}

QString SimulatedPhoneBox::Folder() const
{
    // An empty folder given to the constructor means the PhoneBox path from ProgramPath.
    return folder_.isEmpty() ? ProgramPath(QStringLiteral("PhoneBox")) : folder_;
}

QDateTime SimulatedPhoneBox::Now() const
{
    // A clock set by SetClock drives both the journal times and the recording lengths, so tests
    // can control both.
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

bool SimulatedPhoneBox::Present() const
{
    // The NoBox fault makes the box absent even when its folder exists.
    return fault_ != Fault::NoBox && QDir(Folder()).exists();
}

void SimulatedPhoneBox::Log(const QString &call)
{
    // The call joins the in-memory journal whether or not the box is present; only a present box
    // also has the line appended to its journal file.
    journal_ << Now().toString(QStringLiteral("hh:mm:ss.zzz ")) + call;
    if (!Present())
        return;
    QFile file(Folder() + QStringLiteral("/journal"));
    if (file.open(QIODevice::Append))
        file.write(journal_.last().toUtf8() + '\n');
}

QStringList SimulatedPhoneBox::Calls() const
{
    QStringList calls;
    // Drops the first space-separated field, the time, which its hh:mm:ss.zzz format keeps free of
    // spaces; the rest of the line stays whole.
    for (const QString &line : journal_)
        calls << line.section(QLatin1Char(' '), 1);
    return calls;
}

void SimulatedPhoneBox::InitWJUsb(int mode, EventSink sink)
{
    Log(QStringLiteral("InitWJUsb %1").arg(mode));
    // An absent box is journalled but not opened: no sink, no polling and no Present event.
    if (!Present())
        return;
    sink_ = std::move(sink);
    // Reading starts at the events file's current size, so lines written before opening are never
    // replayed; a missing file gives size 0.
    eventFileRead_ = QFileInfo(Folder() + QStringLiteral("/events")).size();
    // The timer is created once and reused when the box is opened again; the destructor deletes
    // it.
    if (!eventPoll_) {
        eventPoll_ = new QTimer;
        QObject::connect(eventPoll_, &QTimer::timeout, [this] { ReadEventFile(); });
    }
    eventPoll_->start(kEventPollMs);
    if (fault_ != Fault::NoPresentEvent)
        Inject(PhoneEvent::Present);
}

void SimulatedPhoneBox::EndWJUsb()
{
    Log(QStringLiteral("EndWJUsb"));
    // Clearing the sink makes IsOpen false and drops later injected events; the timer stops but is
    // kept.
    sink_ = nullptr;
    if (eventPoll_)
        eventPoll_->stop();
}

void SimulatedPhoneBox::SendCmd(int command, const QByteArray &data)
{
    Log(data.isEmpty()
            ? QStringLiteral("SendCmd %1").arg(command)
            : QStringLiteral("SendCmd %1 %2 %3").arg(command).arg(data.size()).arg(QString::fromLatin1(data)));
    if (!answersLikeLine_)
        return;
    // Command 0 answers only a ringing line, while command 12 ends the ringing and reports event 8
    // whether or not it rang; nothing answers while SetAnswersLikeLine is off.
    if (command == PhoneCommand::TakeLine && ringing_) {
        ringing_ = false;
        Inject(PhoneEvent::LineTaken);
    } else if (command == PhoneCommand::HangUp2) {
        ringing_ = false;
        Inject(PhoneEvent::HangUp);
    }
}

int SimulatedPhoneBox::ReadCallId(CallIdBuffer &buffer)
{
    Log(QStringLiteral("ReadCallId"));
    // The BadFrameLength fault reports one byte more than the buffer holds and copies nothing.
    if (fault_ == Fault::BadFrameLength)
        return int(buffer.size()) + 1;
    // A longer frame is cut to the 128-byte buffer, and no terminator is added, so the caller goes
    // by the returned length.
    const int length = int(std::min<qsizetype>(frame_.size(), qsizetype(buffer.size())));
    std::copy_n(frame_.constData(), length, buffer.begin());
    return length;
}

void SimulatedPhoneBox::InitPhoneAudModule()
{
    Log(QStringLiteral("InitPhoneAudModule"));
}

void SimulatedPhoneBox::PhoneSetDeviceProp(const QString &deviceName)
{
    Log(QStringLiteral("PhoneSetDeviceProp ") + deviceName);
}

void SimulatedPhoneBox::PhoneSetCurInputDevice(int device)
{
    Log(QStringLiteral("PhoneSetCurInputDevice %1").arg(device));
}

void SimulatedPhoneBox::PhoneSetCurOutputDevice(int device)
{
    Log(QStringLiteral("PhoneSetCurOutputDevice %1").arg(device));
}

void SimulatedPhoneBox::SetPhoneVolume(int output, int input)
{
    Log(QStringLiteral("SetPhoneVolume %1 %2").arg(output).arg(input));
}

int SimulatedPhoneBox::PhoneRecordFile(const QString &fileName, int sampleRate, int channels, int flags, int &errorCode)
{
    Log(QStringLiteral("PhoneRecordFile %1 %2 %3 %4")
            .arg(QFileInfo(fileName).fileName())
            .arg(sampleRate)
            .arg(channels)
            .arg(flags));
    // A failing start returns handle 0 with error code 5.
    if (fault_ == Fault::RecordError || !Present()) {
        errorCode = kRecordError;
        return 0;
    }
    errorCode = 0;
    recordFile_ = fileName;
    recordStart_ = Now();
    // Handles count up from 1, so 0 never names a recording, and only the latest handle can stop
    // one.
    return ++recordHandle_;
}

void SimulatedPhoneBox::PhoneStopRecord(int handle)
{
    Log(QStringLiteral("PhoneStopRecord %1").arg(handle));
    // A stale or unknown handle, or a second stop of the same recording, does nothing.
    if (handle == 0 || handle != recordHandle_ || recordFile_.isEmpty())
        return;
    // The length is the clock's time since the start; 3000 ms gives 33075 mono samples at 11025
    // Hz. The NoFile fault skips the file but still ends the recording.
    if (fault_ != Fault::NoFile)
        WriteToneMp3(recordFile_, 11025, 1, recordStart_.msecsTo(Now()));
    recordFile_.clear();
}

void SimulatedPhoneBox::PhoneStopPlay(int handle)
{
    Log(QStringLiteral("PhoneStopPlay %1").arg(handle));
}

void SimulatedPhoneBox::Inject(int event, int keyIndex)
{
    // Ring and CallerId mark the line ringing, so that command 0 can answer it; an event is
    // dropped while no sink is set.
    if (event == PhoneEvent::Ring || event == PhoneEvent::CallerId)
        ringing_ = true;
    if (sink_)
        sink_(event, keyIndex);
}

void SimulatedPhoneBox::Ring(const QString &number)
{
    // The frame is the month, day, hour and minute as eight characters, then the number in
    // Latin-1; caller ID is reported before the ring.
    frame_ = Now().toString(QStringLiteral("MMddhhmm")).toLatin1().left(kFrameDateChars) + number.toLatin1();
    Inject(PhoneEvent::CallerId);
    Inject(PhoneEvent::Ring);
}

void SimulatedPhoneBox::ReadEventFile()
{
    QFile file(Folder() + QStringLiteral("/events"));
    // Nothing happens while the file is missing or has not grown past what was already read.
    if (!file.open(QIODevice::ReadOnly) || file.size() <= eventFileRead_ || !file.seek(eventFileRead_))
        return;
    const QByteArray appended = file.readAll();
    // Only complete lines count: a trailing part without its newline stays unread and is read once
    // the newline arrives.
    const qsizetype complete = appended.lastIndexOf('\n') + 1;
    eventFileRead_ += complete;
    // The piece after the last newline is empty and does not parse as a number, so it is skipped.
    for (const QByteArray &raw : appended.left(complete).split('\n')) {
        // simplified() trims and collapses runs of whitespace, so a line like 11 followed by
        // several spaces and 3 still splits into two words.
        const QList<QByteArray> words = raw.simplified().split(' ');
        if (words.size() == 2 && words[0] == "callid") {
            frame_ = words[1];
            Inject(PhoneEvent::CallerId);
            continue;
        }
        bool isEvent = false, isKey = true;
        // A line whose first word is not a number is ignored; a second word must also be a number,
        // and without one the key index is 0. Words after the second are not read.
        const int event = words.value(0).toInt(&isEvent);
        const int key = words.size() > 1 ? words[1].toInt(&isKey) : 0;
        if (isEvent && isKey)
            Inject(event, key);
    }
}

PhoneBoxDevice &PhoneBox()
{
    return *InstalledPhoneBox();
}

void InstallPhoneBox(std::unique_ptr<PhoneBoxDevice> device)
{
    // A null device is ignored, so PhoneBox() always has a device to return; replacing one
    // destroys the previous device.
    if (device)
        InstalledPhoneBox() = std::move(device);
}
