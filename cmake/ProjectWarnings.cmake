# Warning flags for the program's own code. JUCE's headers are included as system headers, so
# only our own code is held to these.
add_library(tessary_warnings INTERFACE)
target_compile_options(tessary_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wunused -Wpedantic)
