#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

// One step of the self-test's chain on the main thread: a coroutine that starts when it is awaited
// (or started) and hands control back to its awaiter when it ends. Waits suspend the chain and let
// the event loop run; nothing here blocks.
namespace SelfTest {

namespace AsyncDetail {

struct PromiseBase {
    std::coroutine_handle<> continuation;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
        bool await_ready() noexcept { return false; }
        template <typename P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> done) noexcept
        {
            const std::coroutine_handle<> next = done.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    // The chain has nothing to report an exception to.
    void unhandled_exception() noexcept { std::terminate(); }
};

template <typename T> struct Promise;

} // namespace AsyncDetail

template <typename T = void> class [[nodiscard]] Async {
public:
    using promise_type = AsyncDetail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    explicit Async(Handle handle) : m_handle(handle) {}
    Async(Async&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Async& operator=(Async&& other) noexcept
    {
        if (this != &other) {
            if (m_handle)
                m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Async(const Async&) = delete;
    Async& operator=(const Async&) = delete;
    ~Async()
    {
        if (m_handle)
            m_handle.destroy();
    }

    // Runs the chain up to its first wait, with nobody awaiting it; the object must outlive it.
    void start() { m_handle.resume(); }
    bool done() const { return !m_handle || m_handle.done(); }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        m_handle.promise().continuation = awaiting;
        return m_handle;
    }
    T await_resume()
    {
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_handle.promise().value);
    }

private:
    Handle m_handle;
};

namespace AsyncDetail {

template <typename T> struct Promise : PromiseBase {
    std::optional<T> value;
    Async<T> get_return_object() { return Async<T>(std::coroutine_handle<Promise>::from_promise(*this)); }
    void return_value(T result) { value = std::move(result); }
};

template <> struct Promise<void> : PromiseBase {
    Async<void> get_return_object() { return Async<void>(std::coroutine_handle<Promise>::from_promise(*this)); }
    void return_void() noexcept {}
};

} // namespace AsyncDetail

// A wait of the chain: resumed by a single-shot timer of the event loop.
struct Suspension {
    int ms = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QTimer::singleShot(ms, QCoreApplication::instance(), [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

inline Suspension suspendFor(int ms)
{
    return Suspension{ms};
}

} // namespace SelfTest
