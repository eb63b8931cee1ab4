#pragma once

// The program's fifteen panels, loaded as main loads them, with the real Qt
// front end drawing them.

#include <filesystem>

#include "tests/qt/QtFixture.h"
#include "tests/support/ProgramFixture.h"

namespace qt_testing {

class QtProgramFixture : public QtFixture {
protected:
    void SetUp() override {
        QtFixture::SetUp();
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        testing_support::ProgramFixture::StartProgram();
    }
    void TearDown() override {
        std::filesystem::current_path(home_);
        QtFixture::TearDown();
    }

private:
    std::filesystem::path home_;
};

}  // namespace qt_testing
