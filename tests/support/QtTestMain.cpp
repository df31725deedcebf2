#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

// Test entry point for widget tests: a headless QApplication unless only listing tests.
int main(int argc, char** argv)
{
    // Takes the GoogleTest flags out of argv: the listing flag is read from GoogleTest itself.
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (!::testing::GTEST_FLAG(list_tests)) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
