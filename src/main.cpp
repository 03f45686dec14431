// The kalmo program: the host starts, runs the system, and ends with its status.
#include "platform/host_main.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    const SystemProgram program = {
        .start = kalmo_start,
        .run = kalmo_run,
        .usage = kalmo_usage(),
        .keys_help = kalmo_keys_help(),
        .version = "kalmo " KALMO_VERSION,
        .refuse_args = kalmo_refuse_args,
    };
    return host_main(argc, argv, program);
}
