# The Windows test binaries, cross-built with MinGW-w64 and run under wine (the toolchain's
# emulator, tests/support/wine-run.sh). Included from tests/CMakeLists.txt on Windows only.
#
# Left out here, each for a reason of the system it tests on:
# - tests that fill the disk through a child process with a file size limit (fork, setrlimit:
#   FileSizeLimit.h) or keep GIO's trash in a private home (PrivateTrash.h);
# - tests of POSIX file behaviour (permissions taken away with chmod, FIFOs, symlinks, the XDG
#   variables).
# What those cover on Linux that differs on Windows is tested by tests/core/windows/.
set(TESSARY_POSIX_ONLY_TESTS
    core/BackupJobTests.cpp core/BankExportTests.cpp core/BinTests.cpp core/DeviceHistoryTests.cpp
    core/DeviceWriteSafetyTests.cpp core/DownloadJobTests.cpp core/PresetImportTests.cpp
    core/PresetRenameTests.cpp core/PresetSaveAsTests.cpp core/SafeFileWriteTests.cpp
    core/SnapshotStoreTests.cpp core/FolderFilesTests.cpp core/LibraryFoldersTests.cpp
    core/PresetFilesTests.cpp core/SettingsLocationTests.cpp)
list(TRANSFORM TESSARY_POSIX_ONLY_TESTS PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
list(REMOVE_ITEM CORE_TEST_SOURCES ${TESSARY_POSIX_ONLY_TESTS})
file(GLOB WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS core/windows/*.cpp)

# The hand-over to a running window needs no window: its Windows file is tested here too.
add_executable(tessary_core_tests ${CORE_TEST_SOURCES} ${WINDOWS_TEST_SOURCES} support/CoreTestMain.cpp
               ${PROJECT_SOURCE_DIR}/Source/platform/windows/InstanceChannelWindows.cpp
               ${PROJECT_SOURCE_DIR}/Source/app/process/InstanceMessage.cpp)
target_include_directories(tessary_core_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/core)
target_link_libraries(tessary_core_tests PRIVATE tessary_core tessary_sim tessary_cli GTest::gtest tessary_warnings)
# setenv and unsetenv, which the tests use to point the program at their own folders.
target_compile_options(tessary_core_tests PRIVATE
    -include ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/PosixEnvironment.h)
# GCC 12 at -O3 takes a std::vector insert of MidiDeviceTests for writing out of bounds, wrongly.
target_compile_options(tessary_core_tests PRIVATE -Wno-array-bounds)
# Starting wine the first time takes a while. CliDevicesTest is left out: it gives the window's
# settings through $XDG_CONFIG_HOME and expects the ALSA sequencer's status text.
gtest_discover_tests(tessary_core_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300
                     TEST_FILTER "-CliDevicesTest.*")

# Starts a program with environment variables that wine would otherwise replace (the profile's
# folders): tests/support/windows/WithEnvironment.cpp.
add_executable(with-environment support/windows/WithEnvironment.cpp)
target_link_libraries(with-environment PRIVATE tessary_warnings)

# The built command line against the simulated instruments, as a user runs it in a Windows
# console (tests/support/windows/wine-cli.sh hands it Windows paths and reads its output back).
# Left out: "list", whose identifiers are ALSA's there (the installer's test lists the instruments
# on Windows), "unwritable-backup", which takes a folder's permissions away with chmod, and
# "resume-backup", whose Ctrl+C would reach the script around the program (cli.interrupted-backup
# below sends it to the program itself).
foreach(scenario backup refuses-existing wrong-model kept-change history bad-arguments help no-device verbose
                 compare damaged-restore)
    add_test(NAME cli.${scenario}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/demo_test.sh
                     ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/wine-cli.sh ${scenario})
    set_tests_properties(cli.${scenario} PROPERTIES ENVIRONMENT
                         "TESSARY_CLI_EXE=$<TARGET_FILE:tessary-cli>;TESSARY_WITH_ENVIRONMENT_EXE=$<TARGET_FILE:with-environment>")
endforeach()

# Ctrl+C in the console stops a backup as on Linux (wine hands a SIGINT to the program as the
# console's Ctrl+C event).
add_test(NAME cli.interrupted-backup
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/windows_interrupt_test.sh $<TARGET_FILE:tessary-cli>)

# The installer and the portable archive, made from this build: installed, used and uninstalled
# in a wine prefix of their own.
add_test(NAME package.windows-installer
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/installer_test.sh ${PROJECT_BINARY_DIR}
                 ${PROJECT_VERSION})
set_tests_properties(package.windows-installer PROPERTIES TIMEOUT 300)
