#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// An asynchronous call that the test completes: the double awaits the gate, the test calls
// `open` with the outcome, and the awaiting coroutine resumes at once with it.
template<typename T> class Gate
{
public:
    bool isOpen() const { return m_value.has_value(); }
    bool isAwaited() const { return bool(m_waiter); }

    void open(T value)
    {
        m_value.emplace(std::move(value));
        if (auto waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

    struct Awaiter
    {
        std::shared_ptr<Gate> gate;
        bool await_ready() const noexcept { return gate->isOpen(); }
        void await_suspend(std::coroutine_handle<> waiter) { gate->m_waiter = waiter; }
        T await_resume() { return *gate->m_value; }
    };

private:
    std::optional<T> m_value;
    std::coroutine_handle<> m_waiter;
};

template<typename T> typename Gate<T>::Awaiter operator co_await(std::shared_ptr<Gate<T>> gate)
{
    return {std::move(gate)};
}
