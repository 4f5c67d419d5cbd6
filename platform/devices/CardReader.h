#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

// The RF card reader's library calls (M1 cards: 16 sectors of 4 blocks of
// 16 bytes). Every call but Init answers a status, 0 meaning success.
class CardReaderDevice {
public:
    using Key = std::array<char, 12>;   // 12 hexadecimal characters
    using BlockText = std::array<char, 32>;   // one block as hexadecimal characters
    using ReadBuffer = std::array<char, 33>;   // the block and a terminating zero

    virtual ~CardReaderDevice() = default;
    // The reader's handle; above 0 means opened.
    virtual int Init(int port, int baud) = 0;
    virtual int GetStatus(int handle) = 0;
    virtual void Exit(int handle) = 0;
    virtual int LoadKeyHex(int handle, int keyMode, int sector, const Key &key) = 0;
    // Selects the card in the field; mode 1 selects any card.
    virtual int Card(int handle, int mode, std::uint32_t &serial) = 0;
    virtual int Authentication(int handle, int keyMode, int sector) = 0;
    virtual int ReadHex(int handle, int block, ReadBuffer &buffer) = 0;
    virtual int WriteHex(int handle, int block, const BlockText &data) = 0;
    virtual int Beep(int handle, int duration) = 0;
};

// The simulated reader: a folder stands for the device and is present only
// when it exists. Each card is a file "<serial>.card" (the serial, then its
// 64 blocks in hexadecimal, one a line); the file "OnReader" names the
// serial of the card in the field (none when missing or empty). A card
// named there without a file is a blank card, made with the transport key in
// its trailers. The key is checked against the sector trailer; only the
// authenticated sector is read and written, never a trailer. The calls are
// journalled (without the key) and faults can be injected.
class SimulatedCardReader : public CardReaderDevice {
public:
    enum class Fault { None, NoReader, NoCard, ReadFails, WriteFails, Throws };
    static constexpr int kFailed = 1;

    explicit SimulatedCardReader(QString folder = {});
    QString Folder() const;

    int Init(int port, int baud) override;
    int GetStatus(int handle) override;
    void Exit(int handle) override;
    int LoadKeyHex(int handle, int keyMode, int sector, const Key &key) override;
    int Card(int handle, int mode, std::uint32_t &serial) override;
    int Authentication(int handle, int keyMode, int sector) override;
    int ReadHex(int handle, int block, ReadBuffer &buffer) override;
    int WriteHex(int handle, int block, const BlockText &data) override;
    int Beep(int handle, int duration) override;

    void InjectFault(Fault fault) { fault_ = fault; }
    // Puts a card in the field ("" takes it away).
    void PlaceCard(const QString &serial);
    // The card's 64 blocks, made blank when the card has no file yet.
    QStringList CardBlocks(const QString &serial);
    bool SaveCardBlocks(const QString &serial, const QStringList &blocks);
    bool IsOpen() const { return handle_ > 0; }
    int Beeps() const { return beeps_; }
    const QStringList &Journal() const { return journal_; }
    void ClearJournal() { journal_.clear(); }

private:
    bool Usable(int handle, const QString &call);
    QString CardInField() const;
    QString CardFile(const QString &serial) const;

    QString folder_;
    Fault fault_ = Fault::None;
    int handle_ = 0;
    int beeps_ = 0;
    std::array<QByteArray, 16> keys_;
    QString selected_;
    int authenticatedSector_ = -1;
    QStringList journal_;
};

// The transport key fresh M1 cards carry (the card type's published default).
inline constexpr char kTransportKey[] = "FFFFFFFFFFFF";

// The process's reader, by default the simulated one of the program
// folder. Installing another replaces it.
CardReaderDevice &CardReader();
void InstallCardReader(std::unique_ptr<CardReaderDevice> device);

// The reader routines. The handle of the open reader (0 when none) and the
// status of the last call that OpenReader or WriteCardBlock made.
int ReaderHandle();
int ReaderStatus();
// Opens the reader on port 0 at 115200 baud and asks its status; a reader
// that does not answer is released again.
bool OpenReader();
// Releases the reader when a handle is held; its errors are ignored.
void CloseReader();
// Loads the key for the sector (key mode 0); a key that is not exactly 12
// hexadecimal characters is refused without calling the reader.
bool LoadCardKey(int sector, const QByteArray &key);
// The block's 32 hexadecimal characters, empty when any step fails.
QString ReadCardBlock(int sector, int block);
// Writes the data, left-padded with "0" to 32 characters, and beeps; data
// that is not hexadecimal or longer than 32 characters is refused.
bool WriteCardBlock(int sector, int block, const QByteArray &data);
// Sounds the buzzer; its answer is ignored.
void BeepReader();

bool IsHexText(const QByteArray &text);
