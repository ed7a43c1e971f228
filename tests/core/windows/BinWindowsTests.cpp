// Deleted presets go to the Recycle Bin. Under wine the Recycle Bin is the freedesktop Trash of
// the Unix side, in $XDG_DATA_HOME/Trash: before any test runs, that is pointed into a folder of
// the test run's own, so that no test fills the real one, and the test looks for the file there.
#include "core/TempFolder.h"
#include "core/library/Bin.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

namespace
{
using UnixFileName = char*(__cdecl*) (const wchar_t*);

UnixFileName wineUnixFileName()
{
    const auto kernel = ::GetModuleHandleW (L"kernel32.dll");
    return kernel != nullptr
               ? reinterpret_cast<UnixFileName> (::GetProcAddress (kernel, "wine_get_unix_file_name"))
               : nullptr;
}

class PrivateRecycleBin : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const auto unixName = wineUnixFileName();
        if (unixName == nullptr)
            return;

        scratch = std::make_unique<TempFolder>();
        auto* path = unixName (scratch->get().getFullPathName().toWideCharPointer());
        if (path == nullptr)
            return;
        ::SetEnvironmentVariableA ("XDG_DATA_HOME", path);
        ::HeapFree (::GetProcessHeap(), 0, path);
        trash = scratch->get().getChildFile ("Trash");
    }

    void TearDown() override { scratch.reset(); }

    // Where wine keeps what goes to the Recycle Bin; none on Windows itself.
    static juce::File trashFiles()
    {
        return trash == juce::File() ? juce::File() : trash.getChildFile ("files");
    }

private:
    std::unique_ptr<TempFolder> scratch;
    static inline juce::File trash;
};

[[maybe_unused]] const auto* const recycleBin = ::testing::AddGlobalTestEnvironment (new PrivateRecycleBin);
} // namespace

TEST (BinWindows, ADeletedPresetLeavesItsFolderForTheRecycleBin)
{
    TempFolder folder;
    const auto name = "Glass Lead " + juce::Uuid().toDashedString();
    const auto preset = folder / (name + ".syx");
    ASSERT_TRUE (preset.replaceWithText ("preset"));

    const auto result = Bin::moveToBin (juce::Array<juce::File>{preset, folder / "missing.syx"});
    EXPECT_EQ (result.moved, juce::Array<juce::File>{preset});
    EXPECT_EQ (result.notMoved, juce::Array<juce::File>{folder / "missing.syx"});
    EXPECT_FALSE (preset.exists());

    if (PrivateRecycleBin::trashFiles() == juce::File())
        GTEST_SKIP() << "the Recycle Bin of Windows itself is not looked into";

    const auto kept =
        PrivateRecycleBin::trashFiles().findChildFiles (juce::File::findFiles, false, name + "*");
    ASSERT_EQ (kept.size(), 1) << "in " << PrivateRecycleBin::trashFiles().getFullPathName();
    EXPECT_EQ (kept[0].loadFileAsString(), "preset");
}
