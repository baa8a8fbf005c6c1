// A test whose current folder is an empty folder of its own, with the scripted services answering
// every question; the current folder is given back after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

struct FolderFixture : ::testing::Test {
    // The folder is <test output>/<group>/<suite>_<test>.
    explicit FolderFixture(std::string group) : group_(std::move(group)) {}
    void SetUp() override {
        dir = fresh_test_folder(group_);
        g_current_folder = dir.string();
    }
    void TearDown() override { g_current_folder = saved_folder_; }
    std::string file(const char* name) const { return (dir / name).string(); }
    std::vector<std::string> messages() const { return scripted.ui.texts("message"); }

    ScopedScriptedUi scripted;
    std::filesystem::path dir;

private:
    std::string group_;
    std::string saved_folder_ = g_current_folder;
};
