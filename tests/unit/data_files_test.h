// Helpers for tests of the data files: each test runs in a fresh folder of its own, because the
// loaders take file names of at most 12 characters, looked up in the working directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/shipped_data.h"
#include "engine/text/text.h"

namespace tarn::test {

class DataFolder : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarn-data-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(saved_);
        std::filesystem::remove_all(folder_);
    }

    // Writes the bytes exactly as given: line ends and all.
    static void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    // A name buffer as the front end keeps it.
    struct NameBuffer {
        char text[NameBufferSize];
        explicit NameBuffer(const std::string& name) { copyBounded(name, text); }
        std::string str() const { return text; }
    };

private:
    std::filesystem::path folder_;
    std::filesystem::path saved_;
};

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tarn::test
