// The kalmo program: the host starts, runs the system, and ends with its status.
#include "platform/host_main.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    return host_main(argc, argv, kalmo_main);
}
