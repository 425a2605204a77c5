/*
 * Keeps lines as packed 64-bit items that point into one shared text or into strings the list
 * owns. Changes to stored items go through mine(), which first gives the list storage of its own;
 * new lines are then packed by itemFor(). ShownList lays flags over a TextList: a flagged item is
 * returned as held, while the others pass through the format function on each read, so flags and
 * items must keep step.
 */
#include "platform/textlist.h"

#include <functional>
#include <ostream>

namespace vardolin::platform {

TextList::TextList(std::shared_ptr<const std::string> text) {
    if (!text) return;
    s_ = std::make_shared<Store>();
    s_->text = std::move(text);
}

TextList::TextList(std::initializer_list<std::string_view> items) { *this = items; }

TextList::TextList(const std::vector<std::string>& items) { *this = items; }

TextList& TextList::operator=(std::initializer_list<std::string_view> items) {
    // Drops the old storage along with its text, so every line assigned here becomes an own
    // string.
    clear();
    reserve(items.size());
    for (std::string_view l : items) push_back(l);
    return *this;
}

TextList& TextList::operator=(const std::vector<std::string>& items) {
    clear();
    reserve(items.size());
    for (const std::string& l : items) push_back(l);
    return *this;
}

// Call this before any write: copies of a list hold the same Store and would change too. The
// duplicate has its own items and strings but still shares the text.
TextList::Store& TextList::mine() {
    if (!s_) s_ = std::make_shared<Store>();
    else if (s_.use_count() > 1) s_ = std::make_shared<Store>(*s_);
    return *s_;
}

uint64_t TextList::itemFor(Store& s, std::string_view line) {
    if (s.text && !line.empty()) {
        const std::string& t = *s.text;
        // std::less orders pointers into unrelated blocks, which plain < does not promise.
        const std::less<const char*> before;
        if (!before(line.data(), t.data()) && !before(t.data() + t.size(), line.data() + line.size())) {
            const auto off = uint64_t(line.data() - t.data());
            // Offset 5 and length 3 pack to 5 | (3 << 40). A line over 8388607 bytes does not fit
            // the 23 length bits and is copied instead.
            if (off <= kMaxOff && line.size() <= kMaxLen) return off | (uint64_t(line.size()) << kLenShift);
        }
    }
    // Item 0 means offset 0, length 0. That needs a text, since at() dereferences it; without one
    // an empty line takes an own string.
    if (s.text && line.empty()) return 0;  // an empty span
    s.own.emplace_back(line);
    return kOwn | uint64_t(s.own.size() - 1);
}

void TextList::push_back(std::string_view line) {
    Store& s = mine();
    s.items.push_back(itemFor(s, line));
}

void TextList::set(size_t i, std::string_view line) {
    Store& s = mine();
    const uint64_t old = s.items[i];
    const uint64_t item = itemFor(s, line);
    // itemFor() has just appended the new string. Moving it to the old index and dropping the tail
    // keeps `own` from growing with each edit, and the item stays as it is.
    if ((old & kOwn) && (item & kOwn)) {
        // The line's own text is replaced in place.
        s.own[size_t(old & ~kOwn)] = std::move(s.own.back());
        s.own.pop_back();
        return;
    }
    // The slot is emptied but not removed, because other items hold indexes into `own` that would
    // shift.
    if (old & kOwn) std::string().swap(s.own[size_t(old & ~kOwn)]);
    s.items[i] = item;
}

TextList::const_iterator TextList::insert(const_iterator pos, std::string_view line) {
    const size_t at = pos.index();
    Store& s = mine();
    const uint64_t item = itemFor(s, line);
    s.items.insert(s.items.begin() + std::ptrdiff_t(at), item);
    return {this, at};
}

TextList::const_iterator TextList::erase(const_iterator first, const_iterator last) {
    const size_t a = first.index(), b = last.index();
    if (a == b) return {this, a};
    Store& s = mine();
    s.items.erase(s.items.begin() + std::ptrdiff_t(a), s.items.begin() + std::ptrdiff_t(b));
    // Own strings of erased lines stay until no item is left that could refer to one.
    if (s.items.empty()) s.own.clear();
    return {this, a};
}

void TextList::reserve(size_t n) {
    if (n == 0) return;
    mine().items.reserve(n);
}

void TextList::resize(size_t n) {
    if (n == size()) return;
    Store& s = mine();
    if (n < s.items.size()) {
        s.items.resize(n);
        return;
    }
    s.items.reserve(n);
    while (s.items.size() < n) s.items.push_back(itemFor(s, std::string_view()));
}

std::vector<std::string> TextList::strings() const {
    std::vector<std::string> v;
    v.reserve(size());
    for (std::string_view l : *this) v.emplace_back(l);
    return v;
}

const std::shared_ptr<const std::string>& TextList::text() const {
    // The result is a reference, so a list without storage needs a lasting null to return.
    static const std::shared_ptr<const std::string> none;
    return s_ ? s_->text : none;
}

namespace {

// Item by item, for any two of the lists and vectors of strings.
template <class A, class B>
bool sameItems(const A& a, const B& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

bool operator==(const TextList& a, const TextList& b) { return a.sharesWith(b) ? true : sameItems(a, b); }

bool operator==(const TextList& a, const std::vector<std::string>& b) { return sameItems(a, b); }

namespace {

template <class List>
void printList(const List& l, std::ostream& os) {
    os << "{ ";
    bool first = true;
    for (const auto& item : l) {
        if (!first) os << ", ";
        os << '"' << std::string_view(item) << '"';
        first = false;
    }
    os << " }";
}

}  // namespace

void PrintTo(const TextList& l, std::ostream* os) { printList(l, *os); }
std::ostream& operator<<(std::ostream& os, const TextList& l) {
    printList(l, os);
    return os;
}

// --- ShownList ---

void ShownList::derive(const TextList& lines, Format format) {
    // Shares the storage of `lines`; a later change here detaches first and leaves `lines` alone.
    items_ = lines;
    literal_.clear();
    format_ = format;
}

void ShownList::markLiteral(size_t i) {
    if (!format_) return;
    if (literal_.empty()) literal_.assign(items_.size(), false);
    literal_[i] = true;
}

void ShownList::set(size_t i, std::string_view item) {
    items_.set(i, item);
    markLiteral(i);
}

void ShownList::push_back(std::string_view item) {
    items_.push_back(item);
    // With flags in use one more is added; otherwise markLiteral() makes them at the grown size,
    // which already counts the new item.
    if (format_ && !literal_.empty()) literal_.push_back(true);
    else markLiteral(items_.size() - 1);
}

void ShownList::erase(size_t i) {
    items_.erase(items_.begin() + std::ptrdiff_t(i));
    if (!literal_.empty()) literal_.erase(literal_.begin() + std::ptrdiff_t(i));
}

void ShownList::resize(size_t n) {
    const size_t old = items_.size();
    items_.resize(n);
    if (!format_) return;
    if (n < old) {
        if (!literal_.empty()) literal_.resize(n);
        return;
    }
    // Added items are literal, or the format function would run on empty lines. Three derived
    // items resized to 5 get the flags 0, 0, 0, 1, 1.
    if (literal_.empty()) literal_.assign(old, false);
    literal_.resize(n, true);
}

void ShownList::clear() {
    items_.clear();
    literal_.clear();
    format_ = nullptr;
}

void ShownList::swap(ShownList& o) noexcept {
    items_.swap(o.items_);
    literal_.swap(o.literal_);
    std::swap(format_, o.format_);
}

std::vector<std::string> ShownList::strings() const {
    std::vector<std::string> v;
    v.reserve(size());
    for (size_t i = 0; i < size(); ++i) v.push_back((*this)[i]);
    return v;
}

bool operator==(const ShownList& a, const ShownList& b) { return sameItems(a, b); }

bool operator==(const ShownList& a, const std::vector<std::string>& b) { return sameItems(a, b); }

void PrintTo(const ShownList& l, std::ostream* os) { printList(l, *os); }
std::ostream& operator<<(std::ostream& os, const ShownList& l) {
    printList(l, os);
    return os;
}

}  // namespace vardolin::platform
