// A mode of the editor as a coroutine: it reads top to bottom, and each of
// its waits for input (co_await in_key(), input/input.h) hands control back
// to the one input loop, which resumes it with the next input code. A task
// awaited by another is run by the loop next, and its end has the loop
// resume the one that awaited it, with its result. Every step goes through
// the loop (input/loop.cpp): no task resumes another itself, so the stack
// never grows with the tasks, and no compiler needs tail calls for it (the
// browser build has none).
//
// A task's result is taken into a variable before it is tested: GCC 12
// leaves a task undone when it is awaited inside the condition of an if or
// a loop, or after ?:, ||, && or ! (tests/input_loop_test.cpp holds the
// source to that).
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace in_co = std;
#else
#include <experimental/coroutine>  // the browser build's library has only this one
namespace in_co = std::experimental;
#endif
#include <exception>
#include <optional>
#include <utility>

// The task the loop resumes next (loop.cpp): one at a time, since only one
// task runs at once.
void in_task_ready(in_co::coroutine_handle<> task);

template <typename T>
class InTask;

namespace in_task_detail {

struct PromiseBase {
    in_co::coroutine_handle<> awaiter;  // resumed after the end; none for the loop's own task
    std::exception_ptr error;           // thrown out of the task: thrown again where it is awaited

    in_co::suspend_always initial_suspend() noexcept { return {}; }
    struct EndAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename P>
        void await_suspend(in_co::coroutine_handle<P> task) noexcept {
            if (task.promise().awaiter) in_task_ready(task.promise().awaiter);
        }
        void await_resume() noexcept {}
    };
    EndAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <typename T>
struct Promise : PromiseBase {
    std::optional<T> value;
    InTask<T> get_return_object() noexcept;
    template <typename U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
    T take() {
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct Promise<void> : PromiseBase {
    InTask<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void take() {
        if (error) std::rethrow_exception(error);
    }
};

}  // namespace in_task_detail

template <typename T = void>
class [[nodiscard]] InTask {
public:
    using promise_type = in_task_detail::Promise<T>;
    using Handle = in_co::coroutine_handle<promise_type>;

    InTask() noexcept = default;  // no task: done, with no result
    explicit InTask(Handle h) noexcept : handle_(h) {}
    InTask(InTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    InTask& operator=(InTask&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    InTask(const InTask&) = delete;
    InTask& operator=(const InTask&) = delete;
    ~InTask() {
        if (handle_) handle_.destroy();
    }

    // Awaited by another task: the loop runs it next; its result is the
    // co_await's value.
    bool await_ready() const noexcept { return false; }
    void await_suspend(in_co::coroutine_handle<> awaiter) noexcept {
        handle_.promise().awaiter = awaiter;
        in_task_ready(handle_);
    }
    T await_resume() { return handle_.promise().take(); }

    // For the loop, which runs the outermost task.
    Handle handle() const noexcept { return handle_; }
    bool done() const noexcept { return !handle_ || handle_.done(); }
    T result() { return handle_.promise().take(); }

private:
    Handle handle_{};
};

namespace in_task_detail {

template <typename T>
InTask<T> Promise<T>::get_return_object() noexcept {
    return InTask<T>(InTask<T>::Handle::from_promise(*this));
}
inline InTask<void> Promise<void>::get_return_object() noexcept {
    return InTask<void>(InTask<void>::Handle::from_promise(*this));
}

}  // namespace in_task_detail
