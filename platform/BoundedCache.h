#pragma once

// Answers worked out lately, kept for when they are asked for again, and no more than `Most`
// of them: a program that runs for days asks for ever new ones, as the counters' texts after
// many games or a page zoomed through many ratios do. A new answer beyond them starts the
// record afresh.

#include <cstddef>
#include <map>
#include <utility>

template <typename Key, typename Value, std::size_t Most>
class TBoundedCache {
  public:
    static_assert(Most > 0);

    // The answer kept for the key, or the one `work` gives, which is then kept. Answers are
    // handed out as copies, which stay valid whatever the record later forgets.
    template <typename Work>
    Value Of(const Key& key, Work&& work) {
        if (const auto found = kept_.find(key); found != kept_.end()) {
            return found->second;
        }
        if (kept_.size() >= Most) {
            kept_.clear();
        }
        return kept_.emplace(key, std::forward<Work>(work)()).first->second;
    }

    std::size_t Size() const { return kept_.size(); }

  private:
    std::map<Key, Value> kept_;
};
