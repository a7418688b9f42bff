#include "support/TextUtil.h"

#include <cstring>

std::size_t split_string(const std::string& text, char separator, std::vector<std::string>& list) {
    std::size_t start = 0;
    for (std::size_t hit; (hit = text.find(separator, start)) != std::string::npos;
         start = hit + 1) {
        list.push_back(text.substr(start, hit - start));
    }
    list.push_back(text.substr(start));
    return list.size();
}

void replace_all(const char* find, const char* replacement, std::string& s) {
    const std::size_t findLength = std::strlen(find);
    std::size_t pos = s.find(find, 0, findLength);
    if (pos == std::string::npos) {
        return;
    }
    // Built anew in one pass: replacing in place moves the rest of the text
    // at every occurrence, hours for a memo of a million lines.
    std::string out;
    out.reserve(s.size());
    std::size_t from = 0;
    for (; pos != std::string::npos; pos = s.find(find, from, findLength)) {
        out.append(s, from, pos - from);
        out.append(replacement);
        from = pos + findLength;
    }
    out.append(s, from, std::string::npos);
    s.swap(out);
}
