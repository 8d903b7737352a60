// Recent answers by the hash of their document, least recently used first out,
// bounded in bytes. Pictures are a pure function of the document, so an entry
// never goes stale; a bound of 0 keeps nothing.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "service/reply.h"

namespace pv::service {

class ResultCache {
public:
    explicit ResultCache(std::size_t maxBytes) : max_(maxBytes) {}

    std::shared_ptr<const Reply> Find(const std::string& key);
    void Add(const std::string& key, std::shared_ptr<const Reply> reply);
    std::size_t Bytes() const;

private:
    struct Entry {
        std::string Key;
        std::shared_ptr<const Reply> Value;
        std::size_t Size;
    };
    std::size_t max_, bytes_ = 0;
    mutable std::mutex mutex_;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace pv::service
