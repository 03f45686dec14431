// The events every host posts, and the one rule by which they reach the
// program: a batch each time the program is idle, taken in the host's turn
// after an input poll, never inside the key sense. The headless host's
// script lines, the window's and the page's input all come this way, and so
// does what a recording writes down.
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/backend.h"
#include "platform/host.h"

void host_record_batch(std::span<const HostEvent> events);  // recorder.cpp
void host_record_idle();

namespace {

// The order of a batch: what comes later in it may not come before.
enum Stage : int { STAGE_CHANGES, STAGE_KEYS, STAGE_MOTION, STAGE_IDLE };

Stage stage_of(const HostEvent& e) {
    switch (e.kind) {
        case HostEventKind::hold:
        case HostEventKind::release: return STAGE_CHANGES;
        case HostEventKind::key: return STAGE_KEYS;
        case HostEventKind::move: return STAGE_MOTION;
        case HostEventKind::idle: return STAGE_IDLE;
    }
    return STAGE_IDLE;
}

struct Batch {
    std::vector<HostEvent> events;
    Stage last = STAGE_CHANGES;
    bool closed = false;  // posted whole: nothing joins it
};

struct InputRun {
    std::vector<Batch> posted;      // from posted_head on: the batches still to go in
    size_t posted_head = 0;
    std::vector<uint16_t> pending;  // key events of the batch not yet in the key buffer
    size_t pending_next = 0;
    int quiet_senses = 0;           // senses in a row that found no key
    bool idle = false;              // the program has been found idle: the turn takes a batch
    bool idle_counted = false;      // ... and its idle round is counted (the host had nothing yet)
    int idle_rounds = 0;            // idle rounds still to wait before the next batch
    bool ended = false;             // the backend has ended the run
    int end_status = 0;
    uint8_t held_shift = 0;         // shift bits held down
    uint8_t batch_shift = 0;        // shift bits of the current batch's keys
    uint8_t buttons = 0;
};
InputRun run;

// The shift state is set only when it changes: a backend that sets it
// itself (a test's) keeps what it set.
void set_shift(uint8_t held, uint8_t batch) {
    const uint8_t before = run.held_shift | run.batch_shift;
    run.held_shift = held;
    run.batch_shift = batch;
    if ((held | batch) != before) host_set_shift_state(held | batch);
}

void set_buttons(uint8_t buttons) {
    if (buttons == run.buttons) return;
    run.buttons = buttons;
    host_set_buttons(buttons & HOST_BUTTON_LEFT, buttons & HOST_BUTTON_RIGHT);
}

void feed_keys() {
    while (run.pending_next < run.pending.size() && host_push_key(run.pending[run.pending_next]))
        ++run.pending_next;
    if (run.pending_next == run.pending.size()) {
        run.pending.clear();
        run.pending_next = 0;
    }
}

void apply(const Batch& batch) {
    uint8_t batch_shift = 0;
    for (const HostEvent& e : batch.events)
        if (e.kind == HostEventKind::key) batch_shift |= e.modifiers;
    set_shift(run.held_shift, batch_shift);
    for (const HostEvent& e : batch.events) {
        switch (e.kind) {
            case HostEventKind::key: run.pending.push_back(e.key); break;
            case HostEventKind::hold:
                set_shift(run.held_shift | e.modifiers, run.batch_shift);
                set_buttons(run.buttons | e.buttons);
                break;
            case HostEventKind::release:
                set_shift(run.held_shift & static_cast<uint8_t>(~e.modifiers), run.batch_shift);
                set_buttons(run.buttons & static_cast<uint8_t>(~e.buttons));
                break;
            case HostEventKind::move: host_add_mouse_motion(e.dx, e.dy); break;
            case HostEventKind::idle:
                // Saturates: a line of many long idles waits as long as it can.
                run.idle_rounds = e.count > std::numeric_limits<int>::max() - run.idle_rounds
                                      ? std::numeric_limits<int>::max()
                                      : run.idle_rounds + e.count;
                break;
        }
    }
}

// True when every batch posted has gone in (the list is then emptied).
bool none_posted() {
    if (run.posted_head < run.posted.size()) return false;
    run.posted.clear();
    run.posted_head = 0;
    return true;
}

// The program is idle: the current batch's shift keys are up, the idle
// rounds are waited out, then the next batch goes in (the backend is asked
// for more when none is left). False when the backend had nothing: the
// turn is taken again, from the asking on, when the loop runs again.
bool on_idle() {
    if (!run.idle_counted) {
        set_shift(run.held_shift, 0);
        if (run.idle_rounds > 0) {
            --run.idle_rounds;
            return true;
        }
        host_record_idle();
        run.idle_counted = true;
    }
    const HostBackend* backend = host_backend();
    if (none_posted() && backend && backend->refill) backend->refill();
    if (run.ended) return true;
    if (none_posted()) return false;
    run.idle_counted = false;
    const Batch batch = std::move(run.posted[run.posted_head++]);
    host_record_batch(batch.events);
    apply(batch);
    return true;
}

// A motion posted alone goes in pieces of at most MOTION_PIECE counts
// either way, each a batch of its own: less than the room the mouse driver
// has from where the program parks it, so that none of it is lost at a limit.
constexpr int MOTION_PIECE = 64;

void post_one(const HostEvent& e) {
    const Stage stage = stage_of(e);
    Batch* last = run.posted_head == run.posted.size() ? nullptr : &run.posted.back();
    if (!last || last->closed || stage < last->last || (stage == STAGE_MOTION && last->last == STAGE_MOTION))
        last = &run.posted.emplace_back();
    last->events.push_back(e);
    last->last = stage;
}

}  // namespace

void host_post(std::span<const HostEvent> events, HostPost how) {
    if (events.empty()) return;
    if (how == HostPost::as_batch) {
        run.posted.push_back(Batch{{events.begin(), events.end()}, STAGE_IDLE, true});
        return;
    }
    for (HostEvent e : events) {
        if (e.kind != HostEventKind::move) {
            post_one(e);
            continue;
        }
        const int dx = e.dx, dy = e.dy;
        for (int done_x = 0, done_y = 0; done_x != dx || done_y != dy;) {
            e.dx = std::clamp(dx - done_x, -MOTION_PIECE, MOTION_PIECE);
            e.dy = std::clamp(dy - done_y, -MOTION_PIECE, MOTION_PIECE);
            post_one(e);
            done_x += e.dx;
            done_y += e.dy;
        }
    }
}

void host_forget_input() {
    run.posted.clear();
    run.posted_head = 0;
    run.pending.clear();
    run.pending_next = 0;
    host_clear_keys();
}

// The key sense: the backend's upkeep and the keys of the batch as room is
// made; a sense that finds the program idle leaves the next batch to the
// turn after its poll.
int16_t host_key_sense() {
    const HostBackend* backend = host_backend();
    if (backend && backend->sense) backend->sense();
    feed_keys();
    if (run.quiet_senses >= HOST_IDLE_SENSES) {
        run.quiet_senses = 0;
        run.idle = true;
    }
    if (host_keys_waiting() > 0)
        run.quiet_senses = 0;
    else
        ++run.quiet_senses;
    return host_keys_waiting() > 0 ? 1 : 0;
}

// After the poll that found the program idle: that poll has read the shift
// state and the mouse already, so the new batch's keys reach the buffer
// from the next sense on, with the batch's SHIFT, CTRL and buttons.
HostTurn host_take_turn() {
    if (run.ended) return HostTurn::end;
    const HostBackend* backend = host_backend();
    if (backend && backend->turn_due && backend->turn_due()) return HostTurn::wait;
    if (!run.idle) return HostTurn::go_on;
    const bool taken = on_idle();
    if (run.ended) return HostTurn::end;
    if (!taken) return HostTurn::wait;
    run.idle = false;
    return HostTurn::go_on;
}

void host_end_run(int status) {
    if (run.ended) return;
    run.ended = true;
    run.end_status = status;
}

bool host_run_ended() { return run.ended; }

int host_end_status() { return run.end_status; }

void host_reset_input() {
    host_forget_input();
    run.quiet_senses = run.idle_rounds = 0;
    run.idle = run.idle_counted = run.ended = false;
    run.end_status = 0;
    run.held_shift = run.batch_shift = run.buttons = 0;
}
