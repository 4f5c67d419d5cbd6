#pragma once
#include <QHash>
#include <QString>

#include <list>

// A cache by text that, when full, drops the entry used least recently.
// A pointer from find() stays valid only until the next insert().
template <typename Value> class LruCache {
public:
    explicit LruCache(int capacity) : capacity_(capacity) { }

    Value *find(const QString &key)
    {
        const auto found = entries_.find(key);
        if (found == entries_.end())
            return nullptr;
        uses_.splice(uses_.begin(), uses_, found->use);
        return &found->value;
    }

    Value &insert(const QString &key, Value value)
    {
        if (Value *known = find(key))
            return *known = std::move(value);
        if (entries_.size() >= capacity_) {
            entries_.remove(uses_.back());
            uses_.pop_back();
        }
        uses_.push_front(key);
        return entries_.insert(key, Entry{std::move(value), uses_.begin()})->value;
    }

    void clear()
    {
        entries_.clear();
        uses_.clear();
    }

private:
    struct Entry {
        Value value;
        typename std::list<QString>::iterator use;
    };
    qsizetype capacity_;
    std::list<QString> uses_;   // most recently used first
    QHash<QString, Entry> entries_;
};
