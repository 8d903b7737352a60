/*
 * A list ordered by recent use plus a map from key to list node, both under one mutex, gives
 * constant-time lookup, insert and eviction.
 */
#include "service/cache.h"

namespace pv::service {

std::shared_ptr<const Reply> ResultCache::Find(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return found->second->Value;
}

void ResultCache::Add(const std::string& key, std::shared_ptr<const Reply> reply) {
    const std::size_t size = key.size() + reply->Body.size() + reply->Gzipped.size() + reply->ContentType.size();
    std::lock_guard lock(mutex_);
    // An entry too large for the whole bound, or a key already held, is left out, so one item
    // never evicts everything else.
    if (size > max_ || index_.contains(key)) return;
    order_.push_front({key, std::move(reply), size});
    index_[key] = order_.begin();
    bytes_ += size;
    while (bytes_ > max_) {
        bytes_ -= order_.back().Size;
        index_.erase(order_.back().Key);
        order_.pop_back();
    }
}

std::size_t ResultCache::Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace pv::service
