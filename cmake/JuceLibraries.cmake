# JUCE is compiled exactly once, into two static libraries that every target of the project
# links: tessary_juce_core (no components or windows; used by the GUI-free core, its tests and
# the fuzzers; it holds juce_graphics only for colours and geometry) and tessary_juce_gui
# (components, windows, the plug-in processor classes). Each JUCE module
# is compiled in exactly one of them; the module settings are exported to whoever links them.

set(TESSARY_JUCE_DEFINITIONS
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    # A command-line tool prints only its own output, in debug builds too.
    JUCE_DISABLE_JUCE_VERSION_PRINTING=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JucePlugin_Build_Standalone=1)

set(TESSARY_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_devices
    juce_graphics juce_gui_basics juce_gui_extra juce_audio_formats juce_audio_processors
    juce_audio_utils juce_audio_plugin_client)

# Compiles the given JUCE modules into `target` and publishes their definitions, include
# folders and system libraries. Dependencies on other JUCE modules are left out: those are
# compiled in the library that `target` links.
function(tessary_compile_juce_modules target)
    foreach(module IN LISTS ARGN)
        get_target_property(sources ${module} INTERFACE_SOURCES)
        if(sources)
            target_sources(${target} PRIVATE ${sources})
        endif()
        get_target_property(definitions ${module} INTERFACE_COMPILE_DEFINITIONS)
        target_compile_definitions(${target} PUBLIC ${definitions})
        get_target_property(includes ${module} INTERFACE_INCLUDE_DIRECTORIES)
        target_include_directories(${target} SYSTEM PUBLIC ${includes})
        get_target_property(libraries ${module} INTERFACE_LINK_LIBRARIES)
        foreach(library IN LISTS libraries)
            string(REPLACE "juce::" "" bare "${library}")
            if(NOT bare IN_LIST TESSARY_JUCE_MODULES)
                target_link_libraries(${target} PUBLIC ${library})
            endif()
        endforeach()
    endforeach()
    target_compile_definitions(${target} PUBLIC ${TESSARY_JUCE_DEFINITIONS})
    target_compile_features(${target} PUBLIC cxx_std_17)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_config_flags)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # JUCE's own sources are not ours to fix; keep their warnings out of the build log.
    target_compile_options(${target} PRIVATE -w)
endfunction()

add_library(tessary_juce_core STATIC)
tessary_compile_juce_modules(tessary_juce_core
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_devices juce_graphics)
# Debian's JUCE decodes images with the system's libpng and libjpeg (and zlib). For Windows they
# are static libraries cross-built by scripts/windows-deps.sh, and MinGW's zlib.
if(WIN32)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    find_package(ZLIB REQUIRED)
    target_link_libraries(tessary_juce_core PUBLIC PNG::PNG JPEG::JPEG ZLIB::ZLIB)
else()
    target_link_libraries(tessary_juce_core PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

add_library(tessary_juce_gui STATIC)
target_link_libraries(tessary_juce_gui PUBLIC tessary_juce_core)
tessary_compile_juce_modules(tessary_juce_gui
    juce_gui_basics juce_gui_extra juce_audio_formats juce_audio_processors
    juce_audio_utils juce_audio_plugin_client)

# Windows with an alpha channel (the standalone window's transparent, rounded corners on a
# compositing desktop) need XRender. Only the module's own translation unit reads the setting,
# so it is given to that file alone.
get_target_property(TESSARY_GUI_BASICS_SOURCES juce::juce_gui_basics INTERFACE_SOURCES)
foreach(source IN LISTS TESSARY_GUI_BASICS_SOURCES)
    if(source MATCHES "juce_gui_basics\\.cpp$")
        set_source_files_properties(${source} TARGET_DIRECTORY tessary_juce_gui
                                    PROPERTIES COMPILE_DEFINITIONS JUCE_USE_XRENDER=1)
    endif()
endforeach()

# MinGW with the cross-built libjpeg-turbo: see cmake/mingw/JpegBoolean.h.
if(MINGW)
    get_target_property(TESSARY_GRAPHICS_SOURCES juce::juce_graphics INTERFACE_SOURCES)
    foreach(source IN LISTS TESSARY_GRAPHICS_SOURCES)
        if(source MATCHES "juce_graphics\\.cpp$")
            set_source_files_properties(${source} TARGET_DIRECTORY tessary_juce_core PROPERTIES
                COMPILE_OPTIONS "-include;${PROJECT_SOURCE_DIR}/cmake/mingw/JpegBoolean.h")
        endif()
    endforeach()
endif()
