#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// A matcher for a death test's output that keeps what the process wrote to
// its standard error, for the test to read after; any text will do.
class Heard : public ::testing::MatcherInterface<const std::string&> {
public:
    explicit Heard(std::string& said) : said(said) {}
    bool MatchAndExplain(const std::string& text, ::testing::MatchResultListener*) const override {
        said = text;
        return true;
    }
    void DescribeTo(std::ostream* out) const override { *out << "any text"; }

private:
    std::string& said;
};
