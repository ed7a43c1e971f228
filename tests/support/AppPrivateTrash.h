#pragma once

#include "core/PrivateTrash.h"

// The private trash that every file the app tests move to the bin goes to; set up before the
// first test runs (see GuiTestMain.cpp).
const PrivateTrash& privateTrash();
