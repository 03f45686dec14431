// Standard output of the POSIX hosts.
#include <cstdio>

#include "platform/posix/posix.h"

void posix_print(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}
