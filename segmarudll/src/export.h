// Marks a function as an entry point of the shared library. The version
// script decides what is finally exported; this only makes it visible.
#pragma once
#define VELANTRA_EXPORT extern "C" __attribute__((visibility("default")))
