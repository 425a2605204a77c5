// Floor of the zone benchmark: reads a zone file line by line and splits
// every line into its blank-separated fields, keeping each line and its
// fields (the least a reader that hands the lines on must hold).
//
//   floor_split FILE
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return 1;
    std::vector<std::string> lines;
    std::vector<std::string_view> fields;
    size_t fieldCount = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        fields.clear();
        const std::string_view l = lines.back();
        size_t i = 0;
        while (i < l.size()) {
            while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
            const size_t s = i;
            while (i < l.size() && l[i] != ' ' && l[i] != '\t') ++i;
            if (i > s) fields.push_back(l.substr(s, i - s));
        }
        fieldCount += fields.size();
    }
    std::printf("lines=%zu fields=%zu\n", lines.size(), fieldCount);
    return 0;
}
