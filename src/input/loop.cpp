// The one input loop: the system's modes are tasks that await input codes
// (in_key) or time (in_delay). The loop takes each code from the input poll,
// lets the host take its turn right after the poll (the idle rule, where
// the next batch of events goes in) and resumes the mode that waits with
// the code. It hands control back to the host only where the host must act:
// it has no input yet, time is to pass, or the run has ended.
#include "input/input.h"

namespace {

struct Loop {
    InTask<int> system;                     // the system's run, once started
    in_co::coroutine_handle<> ready;        // the task to run next: one awaited, or the awaiter of one ended
    bool started = false;                   // its task has run up to its first wait
    in_co::coroutine_handle<> waiting;      // the mode that awaits the next code
    in_co::coroutine_handle<> sleeping;     // the mode that awaits time
    int16_t delay_ms = 0;                   // ... this long
    bool slept = false;                     // the host has been asked to let that time pass
    bool polled = false;                    // a code was taken, the host's turn not yet over
    uint16_t code = IN_NONE;                // that code, or the one handed to the mode
};
Loop loop;

// Resumes a task, then every task it hands on to (one it awaits, the one
// that awaited it when it ends) until one waits for input or time, or the
// outermost ends.
void resume(in_co::coroutine_handle<> task) {
    task.resume();
    while (loop.ready) {
        in_co::coroutine_handle<> next = loop.ready;
        loop.ready = {};
        next.resume();
    }
}

// Runs the task that `task` is until it waits for the host or ends.
HostLoopTurn run(in_co::coroutine_handle<> task, bool* started) {
    for (;;) {
        if (!*started) {
            *started = true;
            resume(task);
            continue;
        }
        if (task.done()) return {HostLoopTurn::What::end, 0};
        if (loop.sleeping) {
            if (!loop.slept) {
                loop.slept = true;
                return {HostLoopTurn::What::time, loop.delay_ms};
            }
            in_co::coroutine_handle<> mode = loop.sleeping;
            loop.sleeping = {};
            loop.slept = false;
            resume(mode);
            continue;
        }
        if (!loop.polled) {
            loop.code = in_poll();
            loop.polled = true;
        }
        switch (host_take_turn()) {
            case HostTurn::go_on: break;
            case HostTurn::wait: return {HostLoopTurn::What::input, 0};
            case HostTurn::end: return {HostLoopTurn::What::end, host_end_status()};
        }
        loop.polled = false;
        in_co::coroutine_handle<> mode = loop.waiting;
        loop.waiting = {};
        resume(mode);
    }
}

// The loop with nothing waiting (a run that ended, or a new one).
void forget() {
    loop.waiting = loop.sleeping = loop.ready = {};
    loop.delay_ms = 0;
    loop.slept = loop.polled = false;
    loop.code = IN_NONE;
}

}  // namespace

void in_task_ready(in_co::coroutine_handle<> task) { loop.ready = task; }

void InKey::await_suspend(in_co::coroutine_handle<> mode) noexcept { loop.waiting = mode; }
uint16_t InKey::await_resume() const noexcept { return loop.code; }

void InDelay::await_suspend(in_co::coroutine_handle<> mode) noexcept {
    loop.sleeping = mode;
    loop.delay_ms = delay_ms;
}

void in_loop_start(InTask<int> system) {
    loop.system = InTask<int>();  // a run cut short (a fuzz input) lets its modes go here
    forget();
    loop.system = std::move(system);
    loop.started = false;
}

HostLoopTurn in_loop_run() {
    if (!loop.system.handle()) return {HostLoopTurn::What::end, 0};
    HostLoopTurn turn = run(loop.system.handle(), &loop.started);
    if (turn.what != HostLoopTurn::What::end) return turn;
    // The system returned its status, or the host ended the run: every mode
    // still waiting goes with its task.
    if (loop.system.done()) turn.value = loop.system.result();
    loop.system = InTask<int>();
    forget();
    return turn;
}

bool in_loop_drive(in_co::coroutine_handle<> task, int* status) {
    forget();
    bool started = false;
    for (;;) {
        const HostLoopTurn turn = run(task, &started);
        if (turn.what == HostLoopTurn::What::end) {
            *status = turn.value;
            break;
        }
        if (turn.what == HostLoopTurn::What::time) host_delay(static_cast<int16_t>(turn.value));
    }
    forget();
    return task.done();
}
