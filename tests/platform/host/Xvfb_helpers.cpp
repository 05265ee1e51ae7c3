// The device tests' private X server, shared with the window run here.
#include "../device/XvfbServer_helpers.cpp"
