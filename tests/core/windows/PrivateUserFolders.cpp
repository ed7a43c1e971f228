// Before any test runs, %APPDATA% and %LOCALAPPDATA% point into a folder of the test run's own, so
// that no test reads or writes the settings and kept changes of the user (or of the wine prefix).
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class PrivateUserFolders : public ::testing::Environment
{
public:
    void SetUp() override
    {
        scratch = std::make_unique<TempFolder>();
        for (const auto* name : {"APPDATA", "LOCALAPPDATA"})
        {
            const auto folder = scratch->get().getChildFile (name);
            folder.createDirectory();
            setenv (name, folder.getFullPathName().toRawUTF8(), 1);
        }
    }

    void TearDown() override { scratch.reset(); }

private:
    std::unique_ptr<TempFolder> scratch;
};

[[maybe_unused]] const auto* const userFolders = ::testing::AddGlobalTestEnvironment (new PrivateUserFolders);
} // namespace
