// Lists of text lines that hold a file's text once.
//
// TextList: each item is a span into a shared, immutable text (the file as it
// was read) or into a line of the list's own (added or changed since). A copy
// of a list shares everything with the original until one of them is changed.
//
// ShownList: a list whose items are made where they are read, from the lines
// of a TextList by a formatting function, except for items set one by one
// (which are held as they were given).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin::platform {

class TextList {
public:
    TextList() = default;
    // A list whose items may be spans of `text`.
    explicit TextList(std::shared_ptr<const std::string> text);
    TextList(std::initializer_list<std::string_view> items);
    TextList(const std::vector<std::string>& items);  // NOLINT(google-explicit-constructor): lists read as vectors
    TextList& operator=(std::initializer_list<std::string_view> items);
    TextList& operator=(const std::vector<std::string>& items);

    size_t size() const { return s_ ? s_->items.size() : 0; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](size_t i) const { return at(s_->items[i]); }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const TextList* l, size_t i) : l_(l), i_(i) {}
        std::string_view operator*() const { return (*l_)[i_]; }
        std::string_view operator[](difference_type n) const { return (*l_)[size_t(difference_type(i_) + n)]; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) { return {l_, i_++}; }
        const_iterator& operator--() { return --i_, *this; }
        const_iterator operator--(int) { return {l_, i_--}; }
        const_iterator& operator+=(difference_type n) { return i_ = size_t(difference_type(i_) + n), *this; }
        const_iterator& operator-=(difference_type n) { return i_ = size_t(difference_type(i_) - n), *this; }
        friend const_iterator operator+(const_iterator a, difference_type n) { return a += n; }
        friend const_iterator operator+(difference_type n, const_iterator a) { return a += n; }
        friend const_iterator operator-(const_iterator a, difference_type n) { return a -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) {
            return difference_type(a.i_) - difference_type(b.i_);
        }
        friend bool operator==(const_iterator a, const_iterator b) { return a.i_ == b.i_; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.i_ <=> b.i_; }
        size_t index() const { return i_; }

    private:
        const TextList* l_ = nullptr;
        size_t i_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Appends a line: a span when `line` lies in the shared text, else a
    // copy of it.
    void push_back(std::string_view line);
    void emplace_back(std::string_view line) { push_back(line); }
    void set(size_t i, std::string_view line);
    const_iterator insert(const_iterator pos, std::string_view line);
    const_iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    const_iterator erase(const_iterator first, const_iterator last);
    void pop_back() { erase(end() - 1); }
    void clear() { s_.reset(); }
    void reserve(size_t n);
    // Grows with empty lines or drops lines from the end.
    void resize(size_t n);
    void swap(TextList& o) noexcept { s_.swap(o.s_); }

    std::vector<std::string> strings() const;
    // The shared text the spans refer to (null for none).
    const std::shared_ptr<const std::string>& text() const;
    // True when both lists hold the same storage (a copy not changed since).
    bool sharesWith(const TextList& o) const { return s_ && s_ == o.s_; }

    friend bool operator==(const TextList& a, const TextList& b);
    friend bool operator==(const TextList& a, const std::vector<std::string>& b);

private:
    // Bit 63 set: the low bits index `own`; else the low 40 bits are the
    // offset into `text` and the next 23 the length.
    static constexpr uint64_t kOwn = uint64_t(1) << 63;
    static constexpr int kLenShift = 40;
    static constexpr uint64_t kMaxOff = (uint64_t(1) << kLenShift) - 1;
    static constexpr uint64_t kMaxLen = (uint64_t(1) << 23) - 1;
    struct Store {
        std::shared_ptr<const std::string> text;
        std::vector<uint64_t> items;
        std::vector<std::string> own;
    };
    std::shared_ptr<Store> s_;

    std::string_view at(uint64_t item) const {
        if (item & kOwn) return s_->own[size_t(item & ~kOwn)];
        return std::string_view(*s_->text).substr(size_t(item & kMaxOff), size_t(item >> kLenShift));
    }
    // The storage, this list's alone (made or copied when shared).
    Store& mine();
    uint64_t itemFor(Store& s, std::string_view line);
};

void PrintTo(const TextList& l, std::ostream* os);
std::ostream& operator<<(std::ostream& os, const TextList& l);

class ShownList {
public:
    using Format = std::string (*)(std::string_view line);

    ShownList() = default;
    ShownList(std::initializer_list<std::string_view> items) : items_(items) {}
    ShownList(const std::vector<std::string>& items) : items_(items) {}  // NOLINT(google-explicit-constructor)

    // Every item made from the line of `lines` at the same place.
    void derive(const TextList& lines, Format format);

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::string operator[](size_t i) const { return isLiteral(i) ? std::string(items_[i]) : format_(items_[i]); }
    std::string back() const { return (*this)[size() - 1]; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string;

        const_iterator() = default;
        const_iterator(const ShownList* l, size_t i) : l_(l), i_(i) {}
        std::string operator*() const { return (*l_)[i_]; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) { return {l_, i_++}; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.i_ == b.i_; }

    private:
        const ShownList* l_ = nullptr;
        size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void set(size_t i, std::string_view item);
    void push_back(std::string_view item);
    void erase(size_t i);
    void resize(size_t n);
    void clear();
    void swap(ShownList& o) noexcept;

    std::vector<std::string> strings() const;
    friend bool operator==(const ShownList& a, const ShownList& b);
    friend bool operator==(const ShownList& a, const std::vector<std::string>& b);

private:
    TextList items_;             // record lines, or the items themselves where literal
    std::vector<bool> literal_;  // with a format: which items are literal (empty: none)
    Format format_ = nullptr;    // none: every item literal

    bool isLiteral(size_t i) const { return !format_ || (!literal_.empty() && literal_[i]); }
    void markLiteral(size_t i);
};

void PrintTo(const ShownList& l, std::ostream* os);
std::ostream& operator<<(std::ostream& os, const ShownList& l);

}  // namespace vardolin::platform
