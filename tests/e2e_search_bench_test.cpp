// veldor-bench: its node total is a signature, so two runs must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

static std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    pclose(pipe);
    return out;
}

TEST(Bench, NodeCountIsTheSameOnEveryRun) {
    const std::string command = std::string(VELDOR_BIN_DIR) + "/veldor-bench 5";
    const std::string first = output_of(command);
    const std::regex summary("\nNodes searched: ([0-9]+)\nNodes/second: [0-9]+\n$");
    std::smatch m1, m2;
    ASSERT_TRUE(std::regex_search(first, m1, summary)) << first;
    EXPECT_GT(std::stoull(m1[1]), 0u);
    const std::string second = output_of(command);
    ASSERT_TRUE(std::regex_search(second, m2, summary)) << second;
    EXPECT_EQ(m1[1], m2[1]);
    // The per-position lines carry no times, so they agree as well.
    EXPECT_EQ(first.substr(0, first.find("\nNodes/second")), second.substr(0, second.find("\nNodes/second")));
}
