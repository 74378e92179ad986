// The naming of parameterised cases by their own `name` field.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_support {

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

}  // namespace test_support
