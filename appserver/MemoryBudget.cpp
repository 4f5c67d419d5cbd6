/*
 * Charges request estimates and answer bytes against one budget under a mutex; Add keeps the total
 * and per-owner sums and drops an owner at zero or below. A request's cost must be given back with
 * the same value it was taken with, since the small-request sum is chosen by that cost.
 */
#include "appserver/MemoryBudget.h"

namespace {

constexpr qsizetype kTranslationFactor = 8;
constexpr qsizetype kRequestFloor = 64 * 1024;

}   // namespace

bool MemoryBudget::TakeForRequest(const QByteArray &owner, qsizetype cost)
{
    const std::lock_guard lock(mutex_);
    const bool small = cost <= smallBytes();
    const bool fits = small ? held_ + cost <= total_ || heldBySmall_ + cost <= reserve()
                            : held_ + cost <= total_ - reserve();
    const qsizetype ownerHeld = owners_.value(owner);
    // With nothing held, any request is taken, even one past the budget.
    if (held_ > 0 && (!fits || (ownerHeld > 0 && ownerHeld + cost > ownerPart())))
        return false;
    Add(owner, cost);
    if (small)
        heldBySmall_ += cost;
    return true;
}

void MemoryBudget::GiveRequest(const QByteArray &owner, qsizetype cost)
{
    const std::lock_guard lock(mutex_);
    Add(owner, -cost);
    if (cost <= smallBytes())
        heldBySmall_ -= cost;
}

void MemoryBudget::TakeForAnswer(const QByteArray &owner, qsizetype bytes)
{
    const std::lock_guard lock(mutex_);
    Add(owner, bytes);
}

void MemoryBudget::GiveAnswer(const QByteArray &owner, qsizetype bytes)
{
    const std::lock_guard lock(mutex_);
    Add(owner, -bytes);
}

void MemoryBudget::Add(const QByteArray &owner, qsizetype bytes)
{
    held_ += bytes;
    if (!owner.isEmpty() && (owners_[owner] += bytes) <= 0)
        owners_.remove(owner);
}

qsizetype MemoryBudget::RequestCost(qsizetype requestBytes)
{
    // A 10 KiB body costs 64 KiB + 80 KiB = 144 KiB.
    return kRequestFloor + kTranslationFactor * requestBytes;
}
