/* MVTools2 includes "Windows.h" by its mixed-case name; the MinGW headers spell it in lower case. */
#include <windows.h>
