// Announcements from the logic to whoever follows it: a Notification is a list
// of subscribers that notify() calls in the order they subscribed. The logic
// raises it when something happened (a zone was created, the boot options
// were read); the windows and the command line subscribe and show it. The
// logic never learns who listens.
//
//   Subscription s = n.subscribe([](const std::string& zone) { ... });
//   n.notify("zone.tld");   // calls the lambda
//   s.reset();              // or s goes out of scope: no more calls
//
// A subscriber may unsubscribe itself or any other during a notify(): a
// subscriber that is gone is not called any more, even within that notify().
// Subscribers added during a notify() are called from the next one on. The
// notification and its subscriptions may end in either order.
//
// A subscription may name a relay that runs each call for it, for a follower
// that must take every call on its own thread (the windows' relay hands the
// call to their thread and waits for its end). Whether the follower is still
// subscribed is checked where the relay runs the call.
//
// NotificationRegistry keeps one object of each type asked for, so that each
// subsystem declares its own set of notifications and the core that carries
// them needs to know none of them.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

namespace vardolin {

// Runs the call it is given, here or elsewhere, and returns once it has run.
using Relay = std::function<void(const std::function<void()>& call)>;

namespace detail {

struct SubscriberBase {
    virtual ~SubscriberBase() = default;
    std::atomic<bool> active{true};
};

class SubscriberList {
public:
    void add(std::shared_ptr<SubscriberBase> s) {
        std::lock_guard lock(mutex_);
        subscribers_.push_back(std::move(s));
    }
    void remove(const SubscriberBase* s) {
        std::lock_guard lock(mutex_);
        std::erase_if(subscribers_, [s](const auto& p) { return p.get() == s; });
    }
    std::vector<std::shared_ptr<SubscriberBase>> snapshot() const {
        std::lock_guard lock(mutex_);
        return subscribers_;
    }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return subscribers_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<SubscriberBase>> subscribers_;
};

}  // namespace detail

// Ends its subscription when destroyed or reset. Move-only; an empty one
// (default-made or moved from) follows nothing.
class Subscription {
public:
    Subscription() = default;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& o) noexcept : list_(std::move(o.list_)), subscriber_(std::move(o.subscriber_)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            list_ = std::move(o.list_);
            subscriber_ = std::move(o.subscriber_);
        }
        return *this;
    }
    ~Subscription() { reset(); }

    // Unsubscribes now: from here on the subscriber is not called.
    void reset() {
        if (const auto s = subscriber_.lock()) {
            s->active = false;
            if (const auto list = list_.lock()) list->remove(s.get());
        }
        list_.reset();
        subscriber_.reset();
    }

    // True while subscribed to a notification that still exists.
    explicit operator bool() const { return !list_.expired() && !subscriber_.expired(); }

private:
    template <class...>
    friend class Notification;
    Subscription(std::weak_ptr<detail::SubscriberList> list, std::weak_ptr<detail::SubscriberBase> subscriber)
        : list_(std::move(list)), subscriber_(std::move(subscriber)) {}

    std::weak_ptr<detail::SubscriberList> list_;
    std::weak_ptr<detail::SubscriberBase> subscriber_;
};

template <class... Args>
class Notification {
public:
    using Function = std::function<void(const Args&...)>;

    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    // Calls `fn` on every notify() until the returned subscription ends; with
    // a relay, through the relay.
    [[nodiscard]] Subscription subscribe(Function fn, const Relay& relay = {}) {
        auto s = std::make_shared<Subscriber>();
        s->fn = std::move(fn);
        s->relay = relay;
        list_->add(s);
        return Subscription(list_, s);
    }

    void notify(const Args&... args) const {
        for (const auto& base : list_->snapshot()) {
            auto* s = static_cast<Subscriber*>(base.get());
            if (!s->active) continue;
            if (s->relay) {
                s->relay([&] {
                    if (s->active) s->fn(args...);
                });
            } else {
                s->fn(args...);
            }
        }
    }

    bool empty() const { return list_->size() == 0; }
    size_t size() const { return list_->size(); }

private:
    struct Subscriber : detail::SubscriberBase {
        Function fn;
        Relay relay;
    };
    std::shared_ptr<detail::SubscriberList> list_ = std::make_shared<detail::SubscriberList>();
};

// One default-made object of each type asked for, made at the first request
// and kept until the registry ends. Safe to use from several threads.
class NotificationRegistry {
public:
    NotificationRegistry() = default;
    NotificationRegistry(const NotificationRegistry&) = delete;
    NotificationRegistry& operator=(const NotificationRegistry&) = delete;

    template <class T>
    T& get() {
        std::lock_guard lock(mutex_);
        std::shared_ptr<void>& slot = items_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    std::mutex mutex_;
    std::map<std::type_index, std::shared_ptr<void>> items_;
};

}  // namespace vardolin
