/*
 * Lets the user add and remove domain endings, working on the fields of ws.tldform. bglist holds
 * the entries that cannot be deleted, mylist the user's own, and toplist the combined list the
 * user selects from. Adding and deleting change mylist first and then call RebuildTopList so that
 * toplist follows. Both also drop the selection, because its index belonged to the list before the
 * rebuild.
 */
#include "zones/toplevel.h"

#include <algorithm>
#include <string>

#include "core/text.h"
#include "core/tld.h"

namespace vardolin {

namespace {

void attention(Workspace& ws, std::string_view text) { ws.prompter.message(text, "Attention!"); }

bool holds(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

void ShowTldForm(Workspace& ws) {
    auto& t = ws.tldform;
    if (t.bglist.empty()) RebuildTopList(t);
    t.toplistItemIndex = -1;
    t.visible = true;
}

bool addClick(Workspace& ws) {
    auto& t = ws.tldform;
    const std::string text = t.toadd;
    if (text.empty() || text == " " || HasIllegalChars(text)) {
        attention(ws,
                  "You have entered the TLD/Country Extension incorrectly. Enter ONLY the extension. (i.e., "
                  "\"com\" or \"edu\")");
        return false;
    }
    // toplist covers both sources, so this refuses a repeat of a fixed entry as well as one of the
    // user's own.
    if (holds(t.toplist, text)) {
        attention(ws, "This TLD / Country Extension has already been entered.");
        return false;
    }
    // The test runs before the push: with 39 entries one more is accepted, with 40 it is refused.
    if (t.mylist.size() >= kMaxUserTlds) {
        attention(ws, "Vardolin can support a maximum of 40 new TLDs/Extensions. You have reached the limit.");
        return false;
    }
    // Both lists change together: toplist is rebuilt from bglist and mylist.
    t.mylist.push_back(text);
    RebuildTopList(t);
    t.toplistItemIndex = -1;
    t.toadd.clear();
    return true;
}

bool BitBtn1Click(Workspace& ws) {
    auto& t = ws.tldform;
    if (t.toplistItemIndex < 0 || size_t(t.toplistItemIndex) >= t.toplist.size()) {
        attention(ws, "You must first select a TLD or country extension to delete.");
        return false;
    }
    const std::string entry = t.toplist[size_t(t.toplistItemIndex)];
    if (holds(t.bglist, entry)) {
        attention(ws, "You can only delete TLDs and country extensions which you have created.");
        return false;
    }
    const Button b =
        ws.prompter.ask(DialogKind::Information, "Are you sure you want to delete extension/country " + entry + "? ",
                        {Button::OK, Button::Cancel});
    if (b != Button::OK) return false;
    // The selected index counts rows of toplist, not of mylist, so the entry is looked up here by
    // its text.
    const auto it = std::find(t.mylist.begin(), t.mylist.end(), entry);
    if (it != t.mylist.end()) t.mylist.erase(it);
    RebuildTopList(t);
    t.toplistItemIndex = -1;
    return true;
}

void BitBtn2Click(Workspace& ws) { ws.tldform.visible = false; }

}  // namespace vardolin
