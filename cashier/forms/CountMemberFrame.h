#pragma once
#include <QGroupBox>
#include <QString>

#include <memory>
#include <optional>

class DBPkg;
class QLabel;
class QPushButton;

// The member box of the count top-up, count consumption and package top-up
// forms: the member's row of VIW_T_L_CLIENT in read-only boxes labelled from
// that module's edit layout, "读卡[&C]" and the salesman ("选择业务员[F8]",
// F8 on the whole form). The form has a member while the row is loaded.
class CountMemberFrame : public QGroupBox {
    Q_OBJECT
public:
    struct Setup {
        QString modalType;   // Param ModalType: the business code
        QString handOffKey;   // the Param key the member form hands the member over in
        bool salesmanShown = true;
        bool lookupStartsAtCurrent = false;   // the salesman lookup starts at the current one
    };
    CountMemberFrame(QWidget *form, Setup setup);
    ~CountMemberFrame() override;

    // The handed-over member, else the one the card dialog identifies.
    void IdentifyFirst();
    bool HasMember() const;
    // A column of the member's row; empty without a member.
    QString Value(const QString &column) const;
    QString MemberId() const { return Value(QStringLiteral("ID")); }
    QString Salesman() const { return salesman_; }
    // Empties the hand-off key, so the next opening from the menu asks for a card.
    void ReleaseHandOff() const;

signals:
    // "读卡[&C]" accepted another member.
    void MemberRead();

private:
    void MakeMemberBoxes();
    std::optional<QString> AskForCard();
    void Load(const QString &id);
    void PresetSalesman();
    void btnReadCardClick();
    void btnYEWUYUANClick();

    Setup setup_;
    std::unique_ptr<DBPkg> pClient;
    QPushButton *btnReadCard = nullptr;
    QPushButton *btnYEWUYUAN = nullptr;
    QLabel *lblYEWUYUAN = nullptr;
    QString salesman_;
};
