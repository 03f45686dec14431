// The start of every POSIX host and of kalmo-convert.
#include <csignal>

#include "platform/posix/posix.h"

void posix_start() { std::signal(SIGXFSZ, SIG_IGN); }
