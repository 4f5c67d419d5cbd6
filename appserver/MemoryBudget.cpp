#include "appserver/MemoryBudget.h"

namespace {

constexpr qsizetype kTranslationFactor = 8;
constexpr qsizetype kRequestFloor = 64 * 1024;

}   // namespace

bool MemoryBudget::TryTake(qsizetype bytes)
{
    const std::lock_guard lock(mutex_);
    if (held_ > 0 && held_ + bytes > total_)
        return false;
    held_ += bytes;
    return true;
}

void MemoryBudget::Take(qsizetype bytes)
{
    const std::lock_guard lock(mutex_);
    held_ += bytes;
}

void MemoryBudget::Give(qsizetype bytes)
{
    const std::lock_guard lock(mutex_);
    held_ -= bytes;
}

qsizetype MemoryBudget::RequestCost(qsizetype requestBytes)
{
    return kRequestFloor + kTranslationFactor * requestBytes;
}
