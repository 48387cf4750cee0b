// The file system interface lives in common/ (INI files read through it); the platform implements it:
// Win32FileSystem, and MemoryFileSystem for the tests.
#pragma once
#include "common/filesystem.h"
