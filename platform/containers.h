// Containers for runs over many short texts (names, addresses, file lines):
// a quick hash, hash sets keyed by text with lookup by string_view, an
// open-addressing index of positions into a list the caller keeps, and an
// arena that holds texts one after another.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vardolin::platform {

// A quick hash for short texts: eight bytes at a time, mixed by
// multiplication. Not for texts an attacker chooses to collide.
inline uint64_t hashMix(uint64_t h) {
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

inline uint64_t quickHash(std::string_view s) {
    const auto load64 = [](const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    const char* p = s.data();
    const size_t n = s.size();
    uint64_t h = 0xC2B2AE3D27D4EB4Full ^ n;
    if (n >= 8) {
        const char* last = p + n - 8;
        for (; p < last; p += 8) h = hashMix(h ^ load64(p));
        h = hashMix(h ^ load64(last));  // the last eight bytes, overlapping
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        h = hashMix(h ^ ((uint64_t(a) << 32) | b));
    } else if (n > 0) {
        const auto u = [](char c) { return uint64_t(static_cast<unsigned char>(c)); };
        h = hashMix(h ^ (u(p[0]) | (u(p[n / 2]) << 8) | (u(p[n - 1]) << 16)));
    }
    h ^= h >> 32;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
}

inline uint32_t hash32(std::string_view s) { return static_cast<uint32_t>(quickHash(s)); }

// Hash for std::string keys looked up by string_view without a copy.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return quickHash(s); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// An open-addressing hash table of positions into a list the caller keeps.
// Keys are compared through the caller's `keyOf(position)`, so the table holds
// no texts of its own and stays valid while the list grows. Positions are
// 32-bit; kNone is never a position.
class FlatIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Empties the table, sized for about `expected` entries.
    void clear(size_t expected) {
        size_t cap = 16;
        while (cap < expected * 2) cap <<= 1;
        slots_.assign(cap, Slot{0, kNone});
        count_ = 0;
    }

    size_t size() const { return count_; }

    // The position stored under hash `h` that `isKey(position)` accepts, or kNone.
    template <class Eq>
    uint32_t findHashed(uint32_t h, const Eq& isKey) const {
        if (slots_.empty()) return kNone;
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.pos == kNone) return kNone;
            if (s.hash == h && isKey(s.pos)) return s.pos;
        }
    }

    // The position stored under `h` that `isKey` accepts; when there is
    // none, stores `pos` and returns it with `inserted` set.
    template <class Eq>
    uint32_t insertHashed(uint32_t h, uint32_t pos, const Eq& isKey, bool& inserted) {
        if (slots_.empty() || (count_ + 1) * 2 > slots_.size()) grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.pos == kNone) {
                s = Slot{h, pos};
                ++count_;
                inserted = true;
                return pos;
            }
            if (s.hash == h && isKey(s.pos)) {
                inserted = false;
                return s.pos;
            }
        }
    }

    // The same by key text (hashed with hash32 unless `h` is given), keys
    // compared through `keyOf(position)`.
    template <class KeyOf>
    uint32_t find(std::string_view key, const KeyOf& keyOf) const {
        return find(key, hash32(key), keyOf);
    }
    template <class KeyOf>
    uint32_t find(std::string_view key, uint32_t h, const KeyOf& keyOf) const {
        return findHashed(h, [&](uint32_t p) { return keyOf(p) == key; });
    }
    template <class KeyOf>
    uint32_t insert(std::string_view key, uint32_t pos, const KeyOf& keyOf, bool& inserted) {
        return insert(key, hash32(key), pos, keyOf, inserted);
    }
    template <class KeyOf>
    uint32_t insert(std::string_view key, uint32_t h, uint32_t pos, const KeyOf& keyOf, bool& inserted) {
        return insertHashed(
            h, pos, [&](uint32_t p) { return keyOf(p) == key; }, inserted);
    }

private:
    struct Slot {
        uint32_t hash;
        uint32_t pos;
    };
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{0, kNone});
        const size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.pos == kNone) continue;
            size_t i = s.hash & mask;
            while (slots_[i].pos != kNone) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// A list of plain values (trivially copyable) for runs that fill one large
// list: it grows by doubling, without clearing or copying what is there
// where the system can move a large buffer's pages.
template <class T>
class PodVector {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodVector() = default;
    PodVector(const PodVector&) = delete;
    PodVector& operator=(const PodVector&) = delete;
    PodVector(PodVector&& o) noexcept { swap(o); }
    PodVector& operator=(PodVector&& o) noexcept {
        swap(o);
        return *this;
    }
    ~PodVector() { std::free(data_); }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    size_t capacity() const { return cap_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    void reserve(size_t n) {
        if (n <= cap_) return;
        T* grown = static_cast<T*>(std::realloc(static_cast<void*>(data_), n * sizeof(T)));
        if (!grown) throw std::bad_alloc();
        data_ = grown;
        cap_ = n;
    }
    void push_back(const T& v) {
        if (size_ == cap_) reserve(std::max<size_t>(16, 2 * cap_));
        data_[size_++] = v;
    }
    // Makes room for `n` more values at the end and returns where they go;
    // the caller sets them.
    T* extend(size_t n) {
        if (size_ + n > cap_) reserve(std::max(size_ + n, 2 * cap_));
        T* at = data_ + size_;
        size_ += n;
        return at;
    }
    // Drops everything from position `n` on.
    void truncate(size_t n) { size_ = n; }
    // Drops the values `drop` accepts, keeping the order of the others.
    template <class Pred>
    void eraseIf(const Pred& drop) {
        size_ = static_cast<size_t>(std::remove_if(begin(), end(), drop) - begin());
    }
    void swap(PodVector& o) noexcept {
        std::swap(data_, o.data_);
        std::swap(cap_, o.cap_);
        std::swap(size_, o.size_);
    }

private:
    T* data_ = nullptr;
    size_t cap_ = 0;
    size_t size_ = 0;
};

// Texts held one after another in one buffer. Grows only by doubling, so
// appending is a plain copy; offsets stay valid (views do not survive growth).
// The buffer is never cleared before use, and a large one grows in place
// where the system can move its pages instead of copying them.
class TextArena {
public:
    size_t size() const { return buf_.size(); }
    std::string_view view(size_t off, size_t len) const { return std::string_view(buf_.data() + off, len); }
    std::string_view from(size_t off) const { return std::string_view(buf_.data() + off, size() - off); }
    const char* data() const { return buf_.data(); }
    bool empty() const { return buf_.empty(); }
    char back() const { return buf_[size() - 1]; }
    void reserve(size_t n) {
        if (n > buf_.capacity()) buf_.reserve(std::max(n, 2 * buf_.capacity()));
    }
    void append(std::string_view s) {
        if (!s.empty()) std::memcpy(buf_.extend(s.size()), s.data(), s.size());
    }
    void push(char c) { *buf_.extend(1) = c; }
    // Appends the characters of `s` that `keep` accepts.
    template <class Keep>
    void appendIf(std::string_view s, const Keep& keep) {
        const size_t at = size();
        char* const start = buf_.extend(s.size());
        char* o = start;
        for (char c : s) {
            *o = c;
            o += keep(c);
        }
        buf_.truncate(at + static_cast<size_t>(o - start));
    }
    // Drops everything from offset `n` on.
    void truncate(size_t n) { buf_.truncate(n); }
    // Makes room for `n` more characters at the end and returns where they
    // go; the caller fills them.
    char* extend(size_t n) { return buf_.extend(n); }

private:
    PodVector<char> buf_;
};

}  // namespace vardolin::platform
