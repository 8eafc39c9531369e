#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace fennick_test {

// Test names from the "what" of a table row: its letters and digits, other
// characters as underscores.
struct NameFromWhat {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const
    {
        std::string name;
        for (const char c : std::string(info.param.what)) {
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name;
    }
};

} // namespace fennick_test
