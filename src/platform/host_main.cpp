// Placeholder: to be replaced by the real implementation.
#include "platform/host_main.h"

int host_main(int argc, char** argv, SystemEntry entry) {
    return entry(argc, argv);
}
