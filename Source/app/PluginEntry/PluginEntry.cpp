// The plug-in's shared code target needs a source of its own; the program's code, including the
// plug-in factory, is in the tessary_app library.
#include "app/process/PluginProcessor.h"
