// What the stages of a reverse mapping run share: the progress window
// (Tmapprocess) and the generator's rule for trimming a text.
#pragma once

#include <string_view>

#include "core/prompter.h"

namespace vardolin::revmap {

// Trimmed in the generator's sense: characters with codes 0-32 removed at both ends.
inline bool isCtl(char c) { return static_cast<unsigned char>(c) <= 32; }

inline std::string_view trimCtl(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isCtl(s[b])) ++b;
    while (e > b && isCtl(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The Tmapprocess window. Labels are pushed to the window where the user can
// see them: at the refresh points of the phases, and before anything that
// lets the window repaint (a box of the zone reader, Treversequest, a write
// error).
class MapProcess {
public:
    explicit MapProcess(Prompter& p) : p_(p) { st_.label1 = "Dialog"; }

    void set(int position, std::string_view stage) {
        st_.position = position;
        st_.stage = stage;
        show();
    }
    void set(int position, std::string_view stage, std::string_view processing) {
        st_.position = position;
        st_.stage = stage;
        st_.processing = processing;
        show();
    }
    void processing(std::string_view text) {
        st_.processing = text;
        show();
    }
    // Label changes that nothing repaints before the next one are only noted.
    void noteProcessing(std::string_view text) { st_.processing = text; }
    // Shows the labels as they stand (before a box that lets the window repaint).
    void flush() { show(); }
    void refresh() { p_.pump(); }
    void hide() { p_.hideMapProcess(); }

private:
    void show() { p_.showMapProcess(st_); }
    Prompter& p_;
    Prompter::MapProcess st_;
};

}  // namespace vardolin::revmap
