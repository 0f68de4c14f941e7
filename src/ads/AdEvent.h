// The notifications of the ads bridge. The advertising SDK reports on a
// thread of its own while the game subscribes on the main thread, so the
// listener list is replaced as a whole by compare-and-swap: subscribing,
// removing and raising are safe from any thread, and a raise calls the
// listeners registered when it began.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Orvexa {

namespace detail {
template <class Listener>
struct Listeners {
    struct Entry {
        std::uint64_t id;
        Listener call;
    };
    using List = std::vector<Entry>;
    std::atomic<std::shared_ptr<const List>> list{std::make_shared<const List>()};
    std::atomic<std::uint64_t> nextId{1};

    // Replaces the list by `change(old list)`, retrying when another thread
    // changed it meanwhile.
    template <class Change>
    void update(Change change)
    {
        auto current = list.load();
        while (!list.compare_exchange_weak(current, std::make_shared<const List>(change(*current)))) {
        }
    }
};
} // namespace detail

// Removes one listener again. Safe to keep and to use from any thread, also
// after its event is gone; removing twice does nothing.
class AdSubscription {
public:
    AdSubscription() = default;
    void remove()
    {
        if (removeListener)
            std::exchange(removeListener, {})();
    }

private:
    template <class... Args>
    friend class AdEvent;
    explicit AdSubscription(std::function<void()> remover) : removeListener(std::move(remover)) {}
    std::function<void()> removeListener;
};

template <class... Args>
class AdEvent {
public:
    using Listener = std::function<void(Args...)>;

    AdEvent() = default;
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    AdSubscription subscribe(Listener listener)
    {
        std::uint64_t id = state->nextId++;
        state->update([&](const List& old) {
            List changed = old;
            changed.push_back({id, listener});
            return changed;
        });
        std::weak_ptr<State> events = state;
        return AdSubscription([events, id] {
            if (auto alive = events.lock())
                alive->update([id](const List& old) {
                    List changed;
                    for (const auto& entry : old)
                        if (entry.id != id)
                            changed.push_back(entry);
                    return changed;
                });
        });
    }

    // Makes `listener` the only listener; earlier ones are dropped.
    void replaceWith(Listener listener)
    {
        List only{{state->nextId++, std::move(listener)}};
        state->list.store(std::make_shared<const List>(std::move(only)));
    }

    void clear() { state->list.store(std::make_shared<const List>()); }

    bool hasListeners() const { return !state->list.load()->empty(); }

    void invoke(Args... args) const
    {
        auto current = state->list.load();
        for (const auto& entry : *current)
            entry.call(args...);
    }

private:
    using State = detail::Listeners<Listener>;
    using List = typename State::List;
    std::shared_ptr<State> state = std::make_shared<State>();
};

} // namespace Orvexa
