// Windows has no X server: no atoms to create and no X errors to ignore.
#include "ui/WindowManagerAtoms.h"

void createWindowManagerAtoms()
{
}

void ignoreXErrors()
{
}
