// Top-level-domain lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"
#include "platform/containers.h"

namespace vardolin {

// The 247 built-in domains, sorted.
const std::vector<std::string>& BuiltinTlds();

// toplist := bglist + mylist, sorted; bglist is filled with the built-ins when empty.
void RebuildTopList(TtldformFields& tld);

// The last label of a name ("test" of "example.test" and of "example.test."),
// empty when the name has no label before it.
std::string LastLabel(std::string_view name);

// The hint that follows a refusal of a name whose top-level domain is not in
// the list: where the list is extended.
std::string UnlistedTldHint(std::string_view tld);

// EndsWithTld for runs over many names: the list is lower-cased into a hash
// set once, and each name costs one lookup per dot it holds.
class TldSet {
public:
    explicit TldSet(const std::vector<std::string>& toplist);

    // The answer of EndsWithTld(name, toplist).
    bool endsWithTld(std::string_view name);
    // The same with a scratch text of the caller's: several threads may ask
    // one set at once.
    bool endsWithTld(std::string_view name, std::string& scratch) const;

private:
    bool suffixListed(std::string_view lowerName) const;

    platform::TextSet set_;
    std::string low_;
};

}  // namespace vardolin
