// Chart files: the settings and data of one chart as a script would give them,
// one step a line, read alike by the Linux renderer and the Windows client so
// that both draw exactly the same chart.
//
//   Width = 400                      property put
//   AddData "North", 120, "FF0000"   method call
//   # comment, blank lines ignored
//
// Arguments are "text" (UTF-8, no escapes), integers, reals (with a '.') or True/False.
// The file's name before the first '-' or '.' is the chart kind, the suffix of
// its output members: Pie.chart and Pie-legend.chart are saved with SavePNGPie,
// SaveGIFPie, SaveBMPPie, SaveJPGPie and SaveSVGPie.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/text/utf.h"

namespace pv::charts {

using Argument = std::variant<std::u16string, std::int32_t, double, bool>;

struct Step {
    std::string Member;
    bool Put = false;
    std::vector<Argument> Args;
};

// The formats compared byte for byte. JPEG too: both sides use libjpeg-turbo 2.1.5
// from the same Debian source, whose integer DCT gives the same bytes with or without
// SIMD. SVG is text, its numbers and words the same on both systems.
inline const char* const kFormats[][2] = {{"PNG", "png"}, {"GIF", "gif"}, {"BMP", "bmp"}, {"JPG", "jpg"},
                                          {"SVG", "svg"}};

inline std::string KindOf(const std::string& path) {
    const std::string leaf = path.substr(path.find_last_of("/\\") + 1);
    return leaf.substr(0, leaf.find_first_of("-."));
}

inline std::string StemOf(const std::string& path) {
    const std::string leaf = path.substr(path.find_last_of("/\\") + 1);
    return leaf.substr(0, leaf.rfind('.'));
}

inline Argument ParseArgument(std::string text, const std::string& line) {
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return FromUtf8(std::string_view(text).substr(1, text.size() - 2));
    if (text == "True" || text == "False") return text == "True";
    std::size_t used = 0;
    try {
        if (text.find('.') != std::string::npos) {
            const double real = std::stod(text, &used);
            if (used == text.size()) return real;
        } else {
            const long whole = std::stol(text, &used);
            if (used == text.size()) return std::int32_t(whole);
        }
    } catch (const std::exception&) {
    }
    throw std::runtime_error("bad argument in chart line: " + line);
}

// Splits at commas outside quotes.
inline std::vector<Argument> ParseArguments(const std::string& text, const std::string& line) {
    std::vector<Argument> args;
    std::string current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            args.push_back(ParseArgument(current, line));
            current.clear();
        } else {
            current += c;
        }
    }
    if (current.find_first_not_of(' ') != std::string::npos) args.push_back(ParseArgument(current, line));
    return args;
}

inline std::vector<Step> ReadChart(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<Step> steps;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos || line[line.find_first_not_of(' ')] == '#') continue;
        const std::size_t nameEnd = line.find_first_of(" =");
        Step step;
        step.Member = line.substr(0, nameEnd);
        std::string rest = nameEnd == std::string::npos ? "" : line.substr(nameEnd);
        const std::size_t first = rest.find_first_not_of(' ');
        if (first != std::string::npos && rest[first] == '=') {
            step.Put = true;
            rest = rest.substr(first + 1);
        }
        step.Args = ParseArguments(rest, line);
        steps.push_back(std::move(step));
    }
    return steps;
}

}  // namespace pv::charts
