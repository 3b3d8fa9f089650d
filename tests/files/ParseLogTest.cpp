/*
 * Checks that echoing a line writes its number, a colon, a blank, the text and a line feed, with
 * empty text and the smallest and largest numbers among the cases.
 */
#include "files/ParseLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

using zorv::ParseLog;

TEST(ParseLog, EchoesTheLineNumberAndTheLine) {
    const std::string full(255, 'x');
    // At 300 characters it must still come back whole: EchoLine does not shorten its text.
    const std::string longer = std::string(300, 'y');
    const struct {
        int32_t Number;
        std::string Line;
        std::string Echo;
    } cases[] = {
        {1, "dX/dt= X;", "1: dX/dt= X;\n"},
        {12, "", "12: \n"},
        {16000, full, "16000: " + full + "\n"},
        {std::numeric_limits<int32_t>::min(), "a", "-2147483648: a\n"},
        {std::numeric_limits<int32_t>::max(), longer, "2147483647: " + longer + "\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream stream;
        ParseLog log(stream);
        log.EchoLine(c.Number, c.Line);
        EXPECT_EQ(stream.str(), c.Echo) << c.Number;
    }
}
