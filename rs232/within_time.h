// SPDX-License-Identifier: MIT
// A call that the system gives no time limit, such as resolving a host
// name, made on a thread of its own and waited for at most a given time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// What work returns, or nothing when it has not returned within timeout.
// Work that takes longer is left to finish on its thread, and its result is
// dropped there; it must hold nothing of the caller's by reference.
template <typename Work>
auto WithinTime(Work work, std::chrono::milliseconds timeout) -> std::optional<decltype(work())>
{
    using Result = decltype(work());
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work = std::move(work)]() mutable {
        Result result = work();
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = std::move(result);
        shared->done.notify_one();
    }).detach();
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->done.wait_for(lock, timeout, [&shared] { return shared->result.has_value(); });
    return std::move(shared->result);
}
