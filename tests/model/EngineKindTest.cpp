/*
 * Checks that engine names survive a round trip through printing and parsing, and that other text
 * parses to no value.
 */
#include "model/EngineKind.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(EngineKindTest, NamesReadBackAndOthersAreRefused) {
    for (EngineKind kind : {EngineKind::Reference, EngineKind::Compiled, EngineKind::Jit})
        EXPECT_EQ(ParseEngineKind(EngineKindName(kind)), kind);
    EXPECT_EQ(EngineKindName(EngineKind::Compiled), "compiled");
    // Parsing must be exact: upper case or a trailing space is enough to be refused.
    for (const char* name : {"", "JIT", "native", "reference "})
        EXPECT_FALSE(ParseEngineKind(name).has_value()) << name;
}

} // namespace
} // namespace zorv
