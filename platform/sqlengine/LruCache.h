#pragma once
#include <QHash>
#include <QString>

#include <list>

// The same characters in the same place. `known` holds a reference to its
// allocated characters, so nobody can change them in place: the same place
// means the same text. A literal or raw data has no such reference and is
// never the same by its place.
inline bool SameCharacters(const QString &key, const QString &known)
{
    return key.data_ptr().isSharedWith(known.data_ptr()) && key.constData() == known.constData()
           && key.size() == known.size();
}

// A cache by text that, when full, drops the entry used least recently.
// A pointer from find() stays valid only until the next insert().
template <typename Value> class LruCache {
public:
    explicit LruCache(int capacity) : capacity_(capacity) { }
    LruCache(const LruCache &) = delete;
    LruCache &operator=(const LruCache &) = delete;

    Value *find(const QString &key)
    {
        // A text sent again as the same string (a save's statement, row
        // after row) is found without hashing and comparing it again.
        if (last_ && SameCharacters(key, lastKey_))
            return &last_->value;
        const auto found = entries_.find(key);
        if (found == entries_.end())
            return nullptr;
        uses_.splice(uses_.begin(), uses_, found->use);
        lastKey_ = key;
        last_ = &found.value();
        return &found->value;
    }

    Value &insert(const QString &key, Value value)
    {
        if (Value *known = find(key))
            return *known = std::move(value);
        Forget();
        if (entries_.size() >= capacity_) {
            entries_.remove(uses_.back());
            uses_.pop_back();
        }
        uses_.push_front(key);
        return entries_.insert(key, Entry{std::move(value), uses_.begin()})->value;
    }

    void clear()
    {
        Forget();
        entries_.clear();
        uses_.clear();
    }

private:
    struct Entry {
        Value value;
        typename std::list<QString>::iterator use;
    };

    void Forget()
    {
        last_ = nullptr;
        lastKey_.clear();
    }

    qsizetype capacity_;
    std::list<QString> uses_;   // most recently used first
    QHash<QString, Entry> entries_;
    QString lastKey_;   // of the entry found last, which is the most recently used
    Entry *last_ = nullptr;
};
