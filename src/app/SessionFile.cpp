/*
 * Writes a session as text, one item to a line, and reads it back. After a fixed header, each line
 * is a key, a space and the rest, which is either taken whole or split into words. The writer and
 * the reader share no description of the format beyond the header and the table of view words, so
 * a change to one side needs the same change on the other. Order matters in two places: the header
 * comes first, and a view line belongs to the last plot before it.
 */
#include "app/SessionFile.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <sstream>

namespace zorv {

namespace {

// Without a precision, to_chars gives the shortest text that reads back as the same float,
// whatever the locale: 0.1f becomes "0.1". It writes no closing zero, so the string is built from
// the end it returns.
std::string FloatText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The whole word must be the number. Read as an int, "12x" and "1.5" both fail because from_chars
// stops before the end of the word, and a value too large for the type fails by its error code.
template <typename Number> bool ReadNumber(std::istringstream& words, Number& value) {
    std::string word;
    if (!(words >> word))
        return false;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

// The words are taken in the order SessionText writes them. Names are read as single words, so a
// name with a space in it would shift everything after it.
std::optional<SessionPlot> ReadPlot(std::istringstream& words) {
    SessionPlot plot;
    std::string mode;
    if (!(words >> plot.XName >> plot.YName))
        return std::nullopt;
    for (float& value : plot.Ranges)
        if (!ReadNumber(words, value))
            return std::nullopt;
    for (float& value : plot.SetRanges)
        if (!ReadNumber(words, value))
            return std::nullopt;
    if (!(words >> mode) || (mode != "points" && mode != "lines"))
        return std::nullopt;
    plot.DrawPoints = mode == "points";
    if (!ReadNumber(words, plot.SkipSteps) || plot.SkipSteps < 0)
        return std::nullopt;
    for (int& value : plot.Place)
        if (!ReadNumber(words, value))
            return std::nullopt;
    // One word too many refuses the line, just as one too few does.
    std::string rest;
    if (words >> rest)
        return std::nullopt;
    // Each pair is From, then To, and equal ends are refused. The test is a negated "greater than"
    // because from_chars accepts "nan": every comparison with it is false, so the plot is refused,
    // where a plain "less or equal" would let it through.
    if (!(plot.Ranges[1] > plot.Ranges[0] && plot.Ranges[3] > plot.Ranges[2] &&
          plot.SetRanges[1] > plot.SetRanges[0] && plot.SetRanges[3] > plot.SetRanges[2]))
        return std::nullopt;
    return plot;
}

// The view options by their words in a view line.
struct ViewWord {
    const char* Word;
    bool PlotViewOptions::*Option;
};
// Used for both writing and reading, so a new option needs just one row here.
constexpr ViewWord ViewWords[] = {{"follow", &PlotViewOptions::FollowSize},
                                  {"axes", &PlotViewOptions::Axes},
                                  {"pointer", &PlotViewOptions::PointerPosition},
                                  {"scroll", &PlotViewOptions::ScrollWithStep}};

// With only Axes and ScrollWithStep on, this gives "view axes scroll" and a newline. With no
// option on it gives an empty text, so the plot gets no view line at all.
std::string ViewLine(const PlotViewOptions& view) {
    std::string line;
    for (const ViewWord& word : ViewWords)
        if (view.*word.Option)
            line += std::string(line.empty() ? "view " : " ") + word.Word;
    return line.empty() ? line : line + "\n";
}

bool ReadView(std::istringstream& words, PlotViewOptions& view) {
    // Starting afresh makes a second view line for the same plot replace the first instead of
    // adding to it.
    view = {};
    for (std::string word; words >> word;) {
        const auto known = std::find_if(std::begin(ViewWords), std::end(ViewWords),
                                        [&](const ViewWord& w) { return word == w.Word; });
        if (known == std::end(ViewWords))
            return false;
        view.*known->Option = true;
    }
    return true;
}

} // namespace

std::string SessionText(const Session& session) {
    std::string text = std::string(SessionHeader) + "\n";
    text += "formulas " + session.Formulas + "\n";
    for (const std::string& file : session.Values)
        text += "values " + file + "\n";
    for (const std::string& file : session.Bounds)
        text += "bounds " + file + "\n";
    for (const std::string& line : session.Settings)
        text += "set " + line + "\n";
    // The step interval is written only together with a count, as the reader wants both on one
    // line.
    if (session.ColorCount)
        text += "colors " + std::to_string(*session.ColorCount) + " " +
                std::to_string(session.ColorStepInterval) + "\n";
    if (session.Fast)
        text += std::string("fast ") + (*session.Fast ? "on" : "off") + "\n";
    // Only where it is not the default, so that a session of single precision is as it was.
    if (session.Real != Precision::Single)
        text += "precision " + std::string(PrecisionName(session.Real)) + "\n";
    for (const SessionPlot& plot : session.Plots) {
        text += "plot " + plot.XName + " " + plot.YName;
        for (float value : plot.Ranges)
            text += " " + FloatText(value);
        for (float value : plot.SetRanges)
            text += " " + FloatText(value);
        text += plot.DrawPoints ? " points " : " lines ";
        text += std::to_string(plot.SkipSteps);
        for (int value : plot.Place)
            text += " " + std::to_string(value);
        // The view line must follow its plot directly, before the next plot is written.
        text += "\n" + ViewLine(plot.View);
    }
    return text;
}

std::optional<Session> ReadSession(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    Session session;
    // The result converts to the empty optional that ReadSession returns, so a refusal is a single
    // return statement.
    const auto refuse = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(lines, line)) {
        ++number;
        // getline takes off only the newline, so text with CRLF line ends would otherwise fail the
        // header test and keep a '\r' in file names.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Tested before blank lines are skipped, so an empty line above the header is refused.
        if (number == 1) {
            if (line != SessionHeader)
                return refuse(std::string("not a session file (the first line is not \"") +
                              SessionHeader + "\")");
            continue;
        }
        if (line.empty())
            continue;
        // Only the first space divides the line, so "values my file.txt" keeps "my file.txt"
        // whole. Without a space the key is the entire line and the rest is empty.
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest =
            space == std::string::npos ? std::string() : line.substr(space + 1);
        std::istringstream words(rest);
        // A repeated formulas line replaces the earlier one, while the other three kinds add up in
        // the order of the file.
        if (key == "formulas" || key == "values" || key == "bounds" || key == "set") {
            if (rest.empty())
                return refuse("no " + std::string(key == "set" ? "line" : "file") + " after '" +
                              key + "'");
            if (key == "formulas")
                session.Formulas = rest;
            else if (key == "values")
                session.Values.push_back(rest);
            else if (key == "bounds")
                session.Bounds.push_back(rest);
            else
                session.Settings.push_back(rest);
        } else if (key == "colors") {
            int count = 0;
            int32_t interval = 0;
            std::string more;
            // The last read must fail: a third word refuses the line.
            if (!ReadNumber(words, count) || !ReadNumber(words, interval) || (words >> more) ||
                count < 1 || count > 255)
                return refuse("'colors' needs a count of 1 to 255 and a step interval");
            session.ColorCount = count;
            session.ColorStepInterval = interval;
        } else if (key == "plot") {
            std::optional<SessionPlot> plot = ReadPlot(words);
            if (!plot)
                return refuse("'plot' needs two names, eight ranges (each To above its From), "
                              "points or lines, the steps not drawn and four numbers of its place");
            session.Plots.push_back(std::move(*plot));
        } else if (key == "view") {
            // The test for an empty list comes first, because back() needs at least one plot.
            if (session.Plots.empty() || !ReadView(words, session.Plots.back().View))
                return refuse("'view' follows a plot and names follow, axes, pointer or scroll");
        } else if (key == "fast") {
            if (rest != "on" && rest != "off")
                return refuse("'fast' is on or off");
            session.Fast = rest == "on";
        } else if (key == "precision") {
            const std::optional<Precision> precision = ParsePrecision(rest);
            if (!precision)
                return refuse("'precision' is single or double");
            session.Real = *precision;
        }
    }
    // Text without a single line never reaches the header test in the loop.
    if (number == 0)
        return refuse("not a session file (it is empty)");
    // Checked after the loop because the formulas line may stand anywhere below the header; no one
    // line is to blame, so the error carries no number.
    if (session.Formulas.empty()) {
        error = "no formulas named";
        return std::nullopt;
    }
    return session;
}

} // namespace zorv
