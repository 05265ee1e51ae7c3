// Reading a program's --help list and the lines it prints, for the tests of
// the programs the build makes (the asset generator, the snapshot program).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace kitetest {

// The lines of a program's output, empty ones included.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The option lines of a --help list: those that start with two spaces and a dash.
inline std::vector<std::string> optionLines(const std::string& help) {
    std::vector<std::string> options;
    for (const std::string& line : linesOf(help)) {
        if (line.rfind("  -", 0) == 0) options.push_back(line);
    }
    return options;
}

// The list shows each option on a line of its own, and no other option.
inline void expectEachOptionOnALineOfItsOwn(const std::string& help, const std::vector<std::string>& options) {
    const std::vector<std::string> lines = optionLines(help);
    EXPECT_EQ(lines.size(), options.size()) << help;
    for (const std::string& option : options) {
        const auto on = std::count_if(lines.begin(), lines.end(),
                                      [&](const std::string& line) { return line.rfind("  " + option + " ", 0) == 0; });
        EXPECT_EQ(on, 1) << option << " has no line of its own in:\n" << help;
    }
}

} // namespace kitetest
