// veldor-bench: its node total is a signature, so two runs must agree.
#include <gtest/gtest.h>

#include <cstdio>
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

// Reads a run of digits at i; false when there is none.
static bool skip_digits(const std::string& text, size_t& i) {
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > start;
}

// The node total of the closing summary ("\nNodes searched: N\nNodes/second:
// M\n" at the very end), or "" when the output does not end that way.
static std::string summary_nodes(const std::string& out) {
    const std::string searched = "\nNodes searched: ", rate = "\nNodes/second: ";
    const size_t at = out.rfind(searched);
    if (at == std::string::npos) return "";
    size_t i = at + searched.size();
    const size_t digits = i;
    if (!skip_digits(out, i)) return "";
    const std::string nodes = out.substr(digits, i - digits);
    if (out.compare(i, rate.size(), rate) != 0) return "";
    i += rate.size();
    if (!skip_digits(out, i) || i + 1 != out.size() || out[i] != '\n') return "";
    return nodes;
}

TEST(Bench, NodeCountIsTheSameOnEveryRun) {
    const std::string command = std::string(VELDOR_BIN_DIR) + "/veldor-bench 5";
    const std::string first = output_of(command);
    const std::string nodes1 = summary_nodes(first);
    ASSERT_FALSE(nodes1.empty()) << first;
    EXPECT_GT(std::stoull(nodes1), 0u);
    const std::string second = output_of(command);
    const std::string nodes2 = summary_nodes(second);
    ASSERT_FALSE(nodes2.empty()) << second;
    EXPECT_EQ(nodes1, nodes2);
    // The per-position lines carry no times, so they agree as well.
    EXPECT_EQ(first.substr(0, first.find("\nNodes/second")), second.substr(0, second.find("\nNodes/second")));
}
